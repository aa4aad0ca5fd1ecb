/*
 * A third party's program on QsApi alone, as it ships: libQsApi.so beside it, found through
 * its RUNPATH $ORIGIN. It asks for the port named on its command line, writes the file of
 * every shared object the process loaded ("loaded <path>") and ends with
 *   3  qsOpen refused the port cleanly (NULL),
 *   1  qsOpen gave a handle.
 */
#define _GNU_SOURCE
#include "QsApi.h"

#include <link.h>
#include <stdio.h>

static int print_object(struct dl_phdr_info *info, size_t size, void *data)
{
    (void)size;
    (void)data;
    if (info->dlpi_name[0] != '\0')
        printf("loaded %s\n", info->dlpi_name);
    return 0;
}

int main(int argc, char **argv)
{
    QsHandle handle = qsOpen(argc > 1 ? argv[1] : "COM9");
    dl_iterate_phdr(print_object, NULL);
    if (handle) {
        qsClose(handle);
        return 1;
    }
    return 3;
}

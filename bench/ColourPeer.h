#ifndef COLOUR_PEER_H
#define COLOUR_PEER_H

/* A plain C colour evaluation for bench_colour to measure the program against: the same
 * arithmetic in the same order, so that it gives the same bits, written as one would
 * write it without the program's records and dispatch. Illuminant 1 is the reference of
 * the metamerism index. */

#ifdef __cplusplus
extern "C" {
#endif

enum { peerBands = 32 };

struct PeerTable
{
    const double *xs, *ys, *zs;
    double Xn, Yn, Zn;
};

enum PeerFormula { peerCmc, peerCie94 };

struct PeerColour
{
    double XYZ[3][3];
    double res[3][8]; /* L*, C*ab, hab, three components, total; res[k][7] the index, k > 0 */
    int rgb[3];
    double meta;
};

/* The sample's colour against the standard under three tables, CIE LCh coordinates and
 * the CMC (1:1) or CIE94 (1, 1, 1) difference. */
void peerEvaluate(const double *reflectance, const double *standardReflectance,
                  const double standardXYZ[3][3], const struct PeerTable tables[3],
                  enum PeerFormula formula, struct PeerColour *out);

#ifdef __cplusplus
}
#endif

#endif

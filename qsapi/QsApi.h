/*
 * QsApi: the plain function interface to the spectrophotometers of the instrument link,
 * and two colour conversions that need no instrument.
 *
 * A plain C header (C99 or later, and C++). Every function is exported by name; int and
 * unsigned are 32-bit. Nothing is thrown across the interface: each function reports in
 * its result (a QsErrorCode, or NULL from qsOpen).
 */
#ifndef QSAPI_H
#define QSAPI_H

#if defined(QSAPI_LIBRARY)
#define QSAPI_EXPORT __attribute__((visibility("default")))
#else
#define QSAPI_EXPORT
#endif

/* The callback convention of the platform; plain C calls here. */
#ifndef CALLBACK
#define CALLBACK
#endif

#ifdef __cplusplus
#define QSAPI_STATIC_ASSERT(condition, name) static_assert(condition, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define QSAPI_STATIC_ASSERT(condition, name) _Static_assert(condition, #name)
#else
/* C99 has no static assertion: an array of negative size stops the build instead. */
#define QSAPI_STATIC_ASSERT(condition, name) typedef char qsapi_assert_##name[(condition) ? 1 : -1]
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One open instrument; NULL means none. A value is never handed out twice. */
typedef struct QsInstrument *QsHandle;

/* Result of every function that takes a handle, and of the colour conversions. */
typedef enum QsErrorCode {
    QS_SUCCESS = 0,
    QS_ERROR_PORT_NOT_OPEN = 3,       /* the serial port is missing or not open */
    QS_ERROR_NO_SESSION = 4,          /* no session with the instrument */
    QS_ERROR_TIMEOUT = 7,             /* no reply, acknowledgement or frame in time */
    QS_ERROR_DEVICE = 8,              /* the instrument reported an error */
    QS_ERROR_IO = 9,                  /* writing to or reading from the port failed */
    QS_ERROR_UNEXPECTED_ANSWER = 10,  /* answer of another size, or a frame of another type */
    QS_ERROR_COMMAND_MISMATCH = 11,   /* the response carries another command byte */
    QS_ERROR_MEASUREMENT_REFUSED = 12, /* the instrument refused to measure */
    QS_ERROR_NO_ROOM = 15,            /* the standards to download do not fit */
    QS_ERROR_INVALID_HANDLE = 17,     /* the handle is not a valid handle */
    QS_ERROR_COLOR_TYPE = 18,         /* unsupported colour type, illuminant or observer */
    QS_ERROR_ARGUMENT_REFUSED = 19    /* a NULL pointer or an index out of range; nothing sent */
} QsErrorCode;

/* Output of the colour conversions: three floats each. */
typedef enum QsColorType {
    QS_COLOR_LAB = 0,          /* CIELAB L*, a*, b* */
    QS_COLOR_XYZ = 1,          /* X, Y, Z unchanged */
    QS_COLOR_YXY = 2,          /* Y, x, y */
    QS_COLOR_LCH = 3,          /* CIELCh L*, C*, h in degrees 0..360 */
    QS_COLOR_LUV = 4,          /* CIELUV L*, u*, v* */
    QS_COLOR_HUNTER_LAB = 5,   /* Hunter L, a, b */
    QS_COLOR_SRGB = 6,         /* R, G, B in 0..1 */
    QS_COLOR_YXY_UNIT = 8,     /* Y / 100, x, y */
    QS_COLOR_DIN99 = 9         /* L99, a99, b99 */
} QsColorType;

#pragma pack(push, 1)

/* One measurement as the instrument produced it; passed through unchanged.
   The 16-bit values are little-endian, as on every platform this library builds for. */
typedef struct QsMeasurementResult {
    unsigned char flags;                 /* bits 1 and 2: the measurement mode */
    unsigned char instrumentHead[24];
    unsigned short reflectanceA[31];     /* reflectance x 100 at 400, 410, ..., 700 nm */
    unsigned short reflectanceB[31];     /* the same form */
    unsigned char instrumentTail[107];
} QsMeasurementResult;

/* The instrument's description; bytes 128-129 hold how many standards it can store. */
typedef struct QsDeviceInfo {
    unsigned char instrumentHead[128];
    unsigned short standardCapacity;
    unsigned char instrumentTail[6];
} QsDeviceInfo;

/* Five words whose meaning is the instrument's. */
typedef struct QsInstrumentStatus {
    unsigned int words[5];
} QsInstrumentStatus;

/* The white board's parameter block, read and written whole. */
typedef struct QsWhiteBoardParameter {
    unsigned char bytes[280];
} QsWhiteBoardParameter;

#pragma pack(pop)

QSAPI_STATIC_ASSERT(sizeof(int) == 4 && sizeof(unsigned) == 4, int_is_32_bit);
QSAPI_STATIC_ASSERT(sizeof(QsMeasurementResult) == 256, measurement_result_is_256_bytes);
QSAPI_STATIC_ASSERT(sizeof(QsDeviceInfo) == 136, device_info_is_136_bytes);
QSAPI_STATIC_ASSERT(sizeof(QsInstrumentStatus) == 20, instrument_status_is_20_bytes);
QSAPI_STATIC_ASSERT(sizeof(QsWhiteBoardParameter) == 280, white_board_parameter_is_280_bytes);

/* A measurement the instrument sent on its own: kind 1 standard, 0 trial. The record is
   valid during the call only. Runs on the instrument's receiving thread. */
typedef void(CALLBACK *QsMeasurementResultReceivedCallback)(int kind, const QsMeasurementResult *result,
                                                            void *userData);

QSAPI_EXPORT QsHandle qsOpen(const char *portName);
QSAPI_EXPORT void qsClose(QsHandle handle);
QSAPI_EXPORT int qsIsValidHandle(QsHandle handle);
QSAPI_EXPORT int qsSetMeasurementResultReceivedCallback(QsHandle handle,
                                                        QsMeasurementResultReceivedCallback callback,
                                                        void *userData);
QSAPI_EXPORT int qsGetDeviceInfo(QsHandle handle, QsDeviceInfo *info);
QSAPI_EXPORT int qsGetInstrumentStatus(QsHandle handle, QsInstrumentStatus *status);
QSAPI_EXPORT int qsMeasureStandard(QsHandle handle, QsMeasurementResult *result);
QSAPI_EXPORT int qsMeasureTrial(QsHandle handle, QsMeasurementResult *result);
QSAPI_EXPORT int qsCalibrateWhite(QsHandle handle);
QSAPI_EXPORT int qsCalibrateBlack(QsHandle handle);
QSAPI_EXPORT int qsGetTotalStandards(QsHandle handle, unsigned *total);
QSAPI_EXPORT int qsGetTotalSamples(QsHandle handle, unsigned *total);
QSAPI_EXPORT int qsGetSampleCount(QsHandle handle, int index, unsigned *count);
QSAPI_EXPORT int qsUploadStandards(QsHandle handle, QsMeasurementResult *records, int start, int count);
QSAPI_EXPORT int qsUploadSamples(QsHandle handle, QsMeasurementResult *records, int a, int b, int count);
QSAPI_EXPORT int qsDownloadStandards(QsHandle handle, const QsMeasurementResult *records, unsigned count);
QSAPI_EXPORT int qsGetWhiteBoardParameter(QsHandle handle, QsWhiteBoardParameter *parameter);
QSAPI_EXPORT int qsSetWhiteBoardParameter(QsHandle handle, const QsWhiteBoardParameter *parameter);
QSAPI_EXPORT int qsGetPortName(QsHandle handle, char *buffer, unsigned size);
QSAPI_EXPORT int qsDeleteStandard(QsHandle handle, int index);
QSAPI_EXPORT int qsDeleteStandardByIndex(QsHandle handle, int index);
QSAPI_EXPORT int qsDeleteAllRecords(QsHandle handle);
QSAPI_EXPORT int qsDeleteSample(QsHandle handle, int a, int b);
QSAPI_EXPORT int qsSetMeasurementParameter(QsHandle handle, int parameter, int value);
QSAPI_EXPORT int qsGetMeasurementParameter(QsHandle handle, int parameter, int *value);

/* reflectance: 31 factors at 400, 410, ..., 700 nm (1.0 = perfect white); out: 3 floats.
   illuminant 0..17, observer 0 (CIE 1931 2 deg) or 1 (CIE 1964 10 deg). */
QSAPI_EXPORT int qsGetColorDataFromSpectralData(const float *reflectance, int colorType, int illuminant,
                                                int observer, float *out);
/* xyz: X, Y, Z on the scale Yn = 100; out: 3 floats. */
QSAPI_EXPORT int qsGetColorDataFromXyz(int illuminant, int observer, const float *xyz, int colorType,
                                       float *out);

#ifdef __cplusplus
}
#endif

#endif /* QSAPI_H */

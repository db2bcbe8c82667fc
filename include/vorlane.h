/* Vorlane: 4x slow motion for NV12 video.
 *
 * For the interval between two input frames the library makes three new frames, at 1/4, 1/2 and 3/4 of
 * it. The input frames are not copied to the output: the host interleaves them itself.
 *
 * Call sequence, all from one thread at a time, one stream per process:
 *
 *     algoInit, algoProcess for each frame, algoProcess without a frame (the flush), algoDestroy
 *
 * After a flush the next frame starts a new stream on the same handle.
 *
 * Latency, with the frames of a stream counted from 1:
 *
 *     frames 1 to 4           no output
 *     frame N, N >= 5         the three frames between N-3 and N-2
 *     flush after N >= 4      the three frames between N-2 and N-1
 *
 * The first and the last interval are therefore never interpolated; a host that wants them hands over
 * its first and its last frame twice. A flush before the fourth frame gives no output and restarts the
 * count, but the frames already given still serve as the next stream's past.
 *
 * Effects on the process:
 *   - Every algoProcess pins the calling thread to CPUs 4 to 7, where they exist, and leaves it pinned.
 *   - Four worker threads, pinned likewise, live from algoInit to algoDestroy. Between calls they sleep,
 *     with no timer to wake them.
 *   - Each timed step prints a line "[QK_VORLANE]===[ step ]=== cost: ... ms" to standard output, about
 *     a hundred a frame. A host that writes data there must move it to another descriptor first.
 *   - Diagnostics go to the system log under the tag "QK_VORLANE" (standard error on a desktop).
 *   - The OpenCL context and the GPU program are set up by the first algoInit and kept from one stream to
 *     the next. The process that set them up releases them when the library is unloaded or the process
 *     exits, but not while a stream exists, so that algoDestroy may also be called from an exit handler or
 *     a static destructor. If the driver fails in that first set-up, every later algoInit in the process
 *     fails too.
 *   - On a desktop with eight CPUs, that set-up briefly sets POCL_MAX_PTHREAD_COUNT and POCL_AFFINITY in
 *     the environment, to keep the driver's threads on CPUs 0 to 3. A host whose other threads may be
 *     reading the environment then should set either variable itself beforehand.
 *   - Floating-point arithmetic: the library computes in the default environment, whatever rounding mode
 *     or flush-to-zero the host has set: on its own threads, on the driver's threads that algoInit starts
 *     and on the host's thread during a call. Each call gives the host's environment back as it returns.
 *   - A stream belongs to the process that started it. A child forked from the host has none of its
 *     threads, and may exit at any time, also while its parent is inside a call. In the child, algoDestroy
 *     with the parent's handle only forgets the stream, at once and without touching it, and algoProcess
 *     with it gives FRC_ERR_STATE. Once a process has started the GPU driver, the driver cannot be started
 *     again in a child of it: algoInit there gives FRC_ERR_STATE at once. A child of a process that has
 *     never called algoInit may start a stream of its own, which works as in any other process.
 */
#ifndef VORLANE_H
#define VORLANE_H

#include <stdint.h>

#define VORLANE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    FRC_OK = 0,
    FRC_ERR_GENERAL = -1,      /* an output buffer is missing, or there is no memory for the engine */
    FRC_ERR_GPU_COMMIT = -995, /* the GPU refused or failed its work */
    FRC_ERR_STATE = -997,      /* start-up or a frame failed, a stream exists already, or it is a forked
                                  child's parent's; see the log */
    FRC_ERR_ARGUMENT = -998,   /* a bad argument or handle, output frames that overlap, a frame in the
                                  library's own memory, or no memory for the stream's own frames */
    FRC_ERR_MEMORY = -1000     /* memory could not be allocated, copied or shared with the GPU */
};

/* The host's record of one allocated block. Each function is called with the record itself. What the two
 * cache operations return is not looked at. */
typedef struct VorlaneBufferHandle {
    void* hostData[3];                   /* the host's own; not touched */
    int (*getFd)(void* handle);          /* the block's dma-buf descriptor, or 0 for none */
    int (*syncBeforeRead)(void* handle); /* the CPU is about to read what the GPU wrote */
    int (*syncAfterWrite)(void* handle); /* the CPU wrote what the GPU will read */
} VorlaneBufferHandle;

/* The allocator of every image and work buffer: at most 112 MiB at 1280x720, 256 MiB at 1920x1080.
 *
 * `malloc` and `free` are called on the host's thread, inside algoInit and algoDestroy only. Blocks must
 * be aligned to 16 bytes and need not be zeroed. `tag` names the buffer; `attr` is null or points to the
 * two ints {1, 1}; `flag` is 0.
 *
 * `get_ibuf` gives a block's VorlaneBufferHandle, or null if it has none. It and the handle's functions
 * are also called from the worker threads, concurrently. A table without it is accepted with a warning.
 */
typedef struct qka_algo_mem_allocator_v2_t {
    void* (*malloc)(uint32_t size, const char* tag, const void* attr);
    void (*free)(void* ptr, const char* tag, int flag);
    void* (*get_ibuf)(void* ptr);
    void* reserved;
} qka_algo_mem_allocator_v2_t;

typedef struct AlgoInitParam {
    int32_t frameWidth;  /* 1280 or 1920 */
    int32_t frameHeight; /* 720 or 1080 */
    int32_t frameWidth2; /* checked to be 1280 or 1920, but need not equal frameWidth; otherwise unused */
    float frcRate;       /* 4.0 */
} AlgoInitParam;

/* One call's buffers. They need no alignment, and the library keeps none of them after the call. */
typedef struct AlgoProcessParam {
    /* The luma plane, width x height bytes without row padding; only read. Null asks for the flush. */
    uint8_t* inputFrame;
    /* The new frames in order of time, each NV12 of (outputUvRow + height / 2) x outputStride bytes: the
     * luma in rows 0 to height - 1, the chroma with U and V interleaved in the height / 2 rows from
     * outputUvRow on. Only the first `width` bytes of a row are written. The three frames may share a
     * buffer as long as no row of one meets a row of another, and one may lie over the input. Not looked
     * at in a stream's first four calls. */
    uint8_t* frameOut[3];
    /* Bytes from inputFrame to the interleaved chroma plane, width x height / 2 bytes. */
    int32_t inputUvOffset;
    /* Bytes from one output row to the next; at least the width. */
    int32_t outputStride;
    /* The output row at which the chroma plane starts; at least the height. */
    int32_t outputUvRow;
} AlgoProcessParam;

/* Starts the engine and stores the stream's handle. The allocator table is copied. After a failure
 * nothing is held and the call may be repeated. While a stream exists: FRC_ERR_STATE. */
VORLANE_API int algoInit(void** handle, const AlgoInitParam* param, qka_algo_mem_allocator_v2_t* allocator);

/* Takes one frame, or flushes. On any result but FRC_OK the output buffers are untouched.
 *
 * No row of the input planes, nor of an output frame that is looked at, may meet a block that the library
 * has from the allocator: such a call gives FRC_ERR_ARGUMENT, and nothing is written.
 *
 * FRC_ERR_GENERAL and FRC_ERR_ARGUMENT refuse the call: the frame is not consumed and the stream goes on.
 * After any other failure the stream starts over: the next frame is frame 1. In a forked child the
 * parent's stream gives FRC_ERR_STATE and is left as it was. */
VORLANE_API int algoProcess(void* handle, AlgoProcessParam* param);

/* Stops the workers and frees everything. *handle keeps its value but must not be used again. Without a
 * stream it only logs. In a forked child, with the parent's handle, it only forgets the stream. */
VORLANE_API int algoDestroy(void** handle);

/* Zeroes the frame number shown in the log. The stream is not affected. */
VORLANE_API void resetFrameNo(void);

/* Entries that the camera service expects to find. They do no work and return 0. */
VORLANE_API int motionDetectionProcess(void);
VORLANE_API int DeflickerInit(void);
VORLANE_API int DeflickerProcess(void);
VORLANE_API int DeflickerDeinit(void);

#ifdef __cplusplus
}
#endif

#endif

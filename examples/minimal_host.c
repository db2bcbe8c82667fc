/* Slows eight 1280x720 NV12 frames down. Build it thus in this folder, into the build folder beside it; the run path
   lets it start from any prefix:
   cc minimal_host.c $(pkg-config --cflags --libs vorlane) -Wl,-rpath,$(pkg-config --variable=libdir vorlane) \
     -o ../build/minimal_host */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vorlane.h>

enum { WIDTH = 1280, HEIGHT = 720, LUMA = WIDTH * HEIGHT, FRAMES = 8 };
static uint8_t in[LUMA * 3 / 2], out[3][LUMA * 3 / 2];

static void* Allocate(uint32_t size, const char* tag, const void* attr)
{
    (void)tag, (void)attr;
    return malloc(size);
}

static void Release(void* block, const char* tag, int flag)
{
    (void)tag, (void)flag;
    free(block);
}

static void* NoHandle(void* block)
{
    (void)block;
    return NULL;
}

int main(void)
{
    qka_algo_mem_allocator_v2_t allocator = {Allocate, Release, NoHandle, NULL};
    const AlgoInitParam init = {WIDTH, HEIGHT, WIDTH, 4.0f};
    void* stream;
    if (algoInit(&stream, &init, &allocator) != FRC_OK) return EXIT_FAILURE;

    int result = FRC_OK;
    for (int n = 1; n <= FRAMES + 1 && result == FRC_OK; ++n) {
        memset(in, 100 + n, sizeof in); /* your frame n; after the last, NULL flushes */
        AlgoProcessParam call = {n <= FRAMES ? in : NULL, {out[0], out[1], out[2]}, LUMA, WIDTH, HEIGHT};
        result = algoProcess(stream, &call);
        if (result == FRC_OK && n >= 5) fprintf(stderr, "out[0..2] lie between frames %d and %d\n", n - 3, n - 2);
    }
    return algoDestroy(&stream) == FRC_OK && result == FRC_OK ? EXIT_SUCCESS : EXIT_FAILURE;
}

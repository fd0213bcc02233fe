/* A host running offline that opens, plays, closes and purges the same two
 * sounds over and over (a mapped WAV and a decoded FLAC): what it loaded is
 * given back each time, so neither its memory nor its mappings grow. */
#include "tests/control/cstyle/QXHost.h"

#include <math.h>
#include <sndfile.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define CYCLE_COUNT 200
#define CYCLE_RATE 44100.0
#define CYCLE_BLOCK 512

/* Writes one second of a stereo sine in the format given. */
static int WriteSound(const char* path, int format)
{
    SF_INFO info;
    memset(&info, 0, sizeof(info));
    info.samplerate = (int)CYCLE_RATE;
    info.channels = 2;
    info.format = format;
    SNDFILE* const file = sf_open(path, SFM_WRITE, &info);
    if (file == NULL)
        return -1;
    sf_count_t const frames = (sf_count_t)CYCLE_RATE;
    float* const samples = malloc(sizeof(float) * 2 * (size_t)frames);
    for (sf_count_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = (float)(0.5 * sin(2.0 * M_PI * 441.0 * (double)i / CYCLE_RATE));
    sf_count_t const written = sf_writef_float(file, samples, frames);
    free(samples);
    sf_close(file);
    return written == frames ? 0 : -1;
}

/* The sanitizers' allocators keep freed blocks aside for a while, which a
 * process's resident memory counts: under them, the bytes allocated and not
 * freed are what is measured. */
extern size_t __sanitizer_get_current_allocated_bytes(void) __attribute__((weak));

/* The memory this process holds: resident bytes, or under a sanitizer its
 * allocated bytes. */
static long long HeldBytes(void)
{
    if (__sanitizer_get_current_allocated_bytes != NULL)
        return (long long)__sanitizer_get_current_allocated_bytes();
    long long pages = 0, resident = 0;
    FILE* const file = fopen("/proc/self/statm", "r");
    if (file == NULL)
        return -1;
    if (fscanf(file, "%lld %lld", &pages, &resident) != 2)
        resident = -1;
    fclose(file);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

/* Mappings of this process whose file name holds the text. */
static int MappingCount(const char* name)
{
    char line[4096];
    int count = 0;
    FILE* const file = fopen("/proc/self/maps", "r");
    if (file == NULL)
        return -1;
    while (fgets(line, sizeof(line), file) != NULL)
        count += strstr(line, name) != NULL ? 1 : 0;
    fclose(file);
    return count;
}

/* A sequence of the sound, its own player playing. */
static void AddPlayingSequence(int doc, const char* path)
{
    int provider = 0, sequence = 0, count = 0;
    int* ids = NULL;
    EXPECT_STATUS(0, _QX_newProviderWithSound(path, &provider));
    EXPECT_STATUS(0, _QX_createSequenceWithProvider(doc, "", (unsigned int)provider, &sequence));
    EXPECT_STATUS(0, _QX_getAttachedPlayers(doc, sequence, &ids, &count));
    EXPECT(count == 1);
    if (count == 1)
        EXPECT_STATUS(0, _QX_setObjectParameter(doc, ids[0], "playable", "play", 0, 1.0, 0.0));
}

static void Cycle(const char* wavPath, const char* flacPath)
{
    int doc = 0;
    EXPECT_STATUS(0, _QX_newDocument("Cycle", &doc));
    AddPlayingSequence(doc, wavPath);
    AddPlayingSequence(doc, flacPath);
    float left[CYCLE_BLOCK], right[CYCLE_BLOCK], levels[2] = {0.0f, 0.0f};
    float* channels[2] = {left, right};
    EXPECT_STATUS(0, _QX_audioPrepareResources(doc, 2, CYCLE_BLOCK, CYCLE_RATE));
    for (int i = 0; i < 4; ++i)
        EXPECT_STATUS(0, _QX_audioCopyNextBuffer32(doc, channels, levels, 2, CYCLE_BLOCK));
    EXPECT(levels[0] > 0.1f);
    EXPECT_STATUS(0, _QX_audioReleaseResources(doc));
    EXPECT_STATUS(0, _QX_closeDocument(doc));
    EXPECT_STATUS(0, _QX_purgeUnusedSounds());
}

void QXHostRunReleaseCycles(void)
{
    const char* const wavPath = QXHostPath("cycle-mapped.wav");
    const char* const flacPath = QXHostPath("cycle-decoded.flac");
    EXPECT(WriteSound(wavPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16) == 0);
    EXPECT(WriteSound(flacPath, SF_FORMAT_FLAC | SF_FORMAT_PCM_16) == 0);

    Cycle(wavPath, flacPath);
    long long const first = HeldBytes();
    EXPECT(first > 0);
    EXPECT(MappingCount("cycle-mapped.wav") == 0);
    for (int i = 1; i < CYCLE_COUNT; ++i)
        Cycle(wavPath, flacPath);
    long long const last = HeldBytes();
    if (last > first + first / 10)
        fprintf(stderr, "memory held grew from %lld to %lld bytes over %d cycles\n", first, last, CYCLE_COUNT);
    EXPECT(last <= first + first / 10);
    EXPECT(MappingCount("cycle-mapped.wav") == 0);
}

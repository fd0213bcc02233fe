/* A float sound holding NaN and infinite samples mixed beside a good sound,
 * pulled block by block: the good sound is heard as it is alone, the bad
 * one is silent where its samples are not finite, and every sample and
 * meter is finite. */
#include "tests/control/cstyle/QXHost.h"

#include <math.h>
#include <sndfile.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define NF_RATE 44100.0
#define NF_BLOCK 256
#define NF_BLOCKS 8
#define NF_FRAMES 44100
/* A frame of the bad sound, past the first block, whose left sample is NaN. */
#define NF_LONE_FRAME 1000

/* The bad sound: its whole first block NaNs and infinities, then a steady
 * 0.125 with one NaN on the left at NF_LONE_FRAME. */
static int WriteBadSound(const char* path)
{
    SF_INFO info;
    memset(&info, 0, sizeof(info));
    info.samplerate = (int)NF_RATE;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* const file = sf_open(path, SFM_WRITE, &info);
    if (file == NULL)
        return -1;
    float* const samples = malloc(sizeof(float) * 2 * NF_FRAMES);
    for (int i = 0; i < 2 * NF_FRAMES; ++i)
        samples[i] = 0.125f;
    for (int i = 0; i < 2 * NF_BLOCK; ++i)
        samples[i] = i % 3 == 0 ? NAN : (i % 3 == 1 ? INFINITY : -INFINITY);
    samples[2 * NF_LONE_FRAME] = NAN;
    sf_count_t const written = sf_writef_float(file, samples, NF_FRAMES);
    free(samples);
    sf_close(file);
    return written == NF_FRAMES ? 0 : -1;
}

typedef struct {
    double samples[2][NF_BLOCKS * NF_BLOCK];
    double levels[NF_BLOCKS][2];
} Mix;

/* A document playing a sequence of each sound given (0: none), pulled for
 * NF_BLOCKS blocks. */
static void Pull(int first, int second, Mix* mix)
{
    int doc = 0, sequence = 0, count = 0;
    int* ids = NULL;
    int const providers[2] = {first, second};
    EXPECT_STATUS(0, _QX_newDocument("Non-finite", &doc));
    for (int i = 0; i < 2; ++i) {
        if (providers[i] == 0)
            continue;
        EXPECT_STATUS(0, _QX_createSequenceWithProvider(doc, "", (unsigned int)providers[i], &sequence));
        EXPECT_STATUS(0, _QX_getAttachedPlayers(doc, sequence, &ids, &count));
        EXPECT(count == 1);
        if (count == 1)
            EXPECT_STATUS(0, _QX_setObjectParameter(doc, ids[0], "playable", "play", 0, 1.0, 0.0));
    }
    EXPECT_STATUS(0, _QX_audioPrepareResources(doc, 2, NF_BLOCK, NF_RATE));
    for (int block = 0; block < NF_BLOCKS; ++block) {
        double* channels[2] = {mix->samples[0] + block * NF_BLOCK, mix->samples[1] + block * NF_BLOCK};
        EXPECT_STATUS(0, _QX_audioCopyNextBuffer64(doc, channels, mix->levels[block], 2, NF_BLOCK));
    }
    EXPECT_STATUS(0, _QX_audioReleaseResources(doc));
    EXPECT_STATUS(0, _QX_closeDocument(doc));
}

static int AllFinite(const Mix* mix)
{
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < NF_BLOCKS * NF_BLOCK; ++i)
            if (!isfinite(mix->samples[c][i]))
                return 0;
        for (int block = 0; block < NF_BLOCKS; ++block)
            if (!isfinite(mix->levels[block][c]))
                return 0;
    }
    return 1;
}

void QXHostRunNonFinite(void)
{
    const char* const goodPath = QXHostPath("finite-good.wav");
    const char* const badPath = QXHostPath("finite-bad.wav");
    EXPECT(QXHostWriteSine(goodPath, 1.0, NF_RATE, 0.5) == 0);
    EXPECT(WriteBadSound(badPath) == 0);
    int good = 0, bad = 0;
    EXPECT_STATUS(0, _QX_newProviderWithSound(goodPath, &good));
    QXHostClearLog();
    EXPECT_STATUS(0, _QX_newProviderWithSound(badPath, &bad));
    /* Flagged once, and still a sound to play. */
    EXPECT(QXHostLogCount("Non-finite samples") == 1);
    int state = 0;
    EXPECT_STATUS(0, _QX_getProviderState(bad, &state, NULL));
    EXPECT(state == 2);

    static Mix alone, silenced, both;
    Pull(good, 0, &alone);
    Pull(bad, 0, &silenced);
    Pull(good, bad, &both);
    EXPECT(AllFinite(&alone) && AllFinite(&silenced) && AllFinite(&both));
    int exact = 1, sums = 1;
    for (int c = 0; c < 2; ++c) {
        /* The first block of the bad sound is silence: the good one alone. */
        for (int i = 0; i < NF_BLOCK; ++i)
            exact &= both.samples[c][i] == alone.samples[c][i] && silenced.samples[c][i] == 0.0;
        exact &= both.levels[0][c] == alone.levels[0][c];
        for (int i = 0; i < NF_BLOCKS * NF_BLOCK; ++i)
            sums &= fabs(both.samples[c][i] - alone.samples[c][i] - silenced.samples[c][i]) < 1e-12;
    }
    EXPECT(exact);
    EXPECT(sums);
    /* The lone NaN is silent; its neighbours and the other side are heard. */
    EXPECT(silenced.samples[0][NF_LONE_FRAME] == 0.0);
    EXPECT(silenced.samples[0][NF_LONE_FRAME - 1] > 0.01 && silenced.samples[0][NF_LONE_FRAME + 1] > 0.01);
    EXPECT(silenced.samples[1][NF_LONE_FRAME] > 0.01);
    EXPECT(alone.levels[1][0] > 0.1 && silenced.levels[1][0] > 0.01);
    EXPECT_STATUS(0, _QX_purgeUnusedSounds());
}

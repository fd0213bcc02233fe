/* The host's start, logging, work files and expectations. */
#include "tests/control/cstyle/QXHost.h"

#include <errno.h>
#include <math.h>
#include <sndfile.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

/* Starts the test host, picks one of three runs from the command line, and holds the helpers those
   runs share. The first argument names the work folder, the second may ask for the kill run or the
   real-time run; otherwise the default sequence runs in one engine session. Failed expectations
   print to stderr and add to one counter, which decides the exit code, so a run goes on after a
   failure. Engine messages gather in one growing text that the runs search and clear. */
static int sFailures = 0;
static char* sLog = NULL;
static size_t sLogLength = 0;
static const char* sFolder = ".";

void QXHostExpect(int condition, const char* what, const char* file, int line)
{
    if (condition)
        return;
    ++sFailures;
    fprintf(stderr, "%s:%d: expected %s\n", file, line, what);
}

/* Does not compare the two numbers: each call counts as a failure, so the comparison belongs
   before it. */
void QXHostExpectStatus(int expected, int got, const char* what, const char* file, int line)
{
    ++sFailures;
    fprintf(stderr, "%s:%d: %s returned %d, expected %d\n", file, line, what, got, expected);
}

void QXHostLogProc(const char* text)
{
    size_t const length = strlen(text);
    /* The result goes to a second pointer so that a failed allocation keeps the log gathered so
       far and drops only the new text. */
    char* const grown = realloc(sLog, sLogLength + length + 1);
    if (grown == NULL)
        return;
    sLog = grown;
    memcpy(sLog + sLogLength, text, length + 1);
    /* The length leaves out the closing zero, so the next text overwrites it: "ab" then "cde"
       copies four bytes at offset 2 and gives length 5. */
    sLogLength += length;
}

/* The pointer holds only until the next message, which may move the buffer. */
const char* QXHostLog(void) { return sLog != NULL ? sLog : ""; }

void QXHostClearLog(void)
{
    sLogLength = 0;
    if (sLog != NULL)
        sLog[0] = 0;
}

/* Counts matches that don't overlap: "aa" is found twice in "aaaa". The text must not be empty,
   since the search advances by its length. */
int QXHostLogCount(const char* text)
{
    int count = 0;
    const char* at = QXHostLog();
    while ((at = strstr(at, text)) != NULL) {
        ++count;
        at += strlen(text);
    }
    return count;
}

/* Eight buffers are used in turn, so a path lasts through seven further calls and the eighth
   overwrites it. Copy a path that must live longer. */
const char* QXHostPath(const char* name)
{
    static char paths[8][1024];
    static int next = 0;
    char* const path = paths[next];
    next = (next + 1) % 8;
    snprintf(path, sizeof(paths[0]), "%s/%s", sFolder, name);
    return path;
}

/* Writes the same 441 Hz sine to both channels, 100 frames a period at 44100. Gives -1 when the
   file can't be opened or is written short. */
int QXHostWriteSine(const char* path, double seconds, double rate, double amplitude)
{
    SF_INFO info;
    memset(&info, 0, sizeof(info));
    info.samplerate = (int)rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* const file = sf_open(path, SFM_WRITE, &info);
    if (file == NULL)
        return -1;
    sf_count_t const frames = (sf_count_t)(seconds * rate);
    float* const samples = malloc(sizeof(float) * 2 * (size_t)frames);
    for (sf_count_t i = 0; i < frames; ++i) {
        float const value = (float)(amplitude * sin(2.0 * M_PI * 441.0 * (double)i / rate));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    sf_count_t const written = sf_writef_float(file, samples, frames);
    free(samples);
    sf_close(file);
    return written == frames ? 0 : -1;
}

int main(int argc, char** argv)
{
    if (argc > 1) {
        sFolder = argv[1];
        /* The result is ignored, so a folder that already exists is fine. */
        mkdir(sFolder, 0755);
    }
    /* Children of this process start the engine: it is not started here. */
    if (argc > 2 && strcmp(argv[2], "kills") == 0) {
        QXHostRunKills();
        free(sLog);
        if (sFailures != 0)
            fprintf(stderr, "%d expectation(s) failed\n", sFailures);
        return sFailures == 0 ? 0 : 1;
    }
    /* The engine starts once per process: the real-time run is a process
     * of its own. */
    if (argc > 2 && strcmp(argv[2], "realtime") == 0) {
        EXPECT_STATUS(0, _QX_initialize("RealTime=1;HostIdle=0;", &QXHostLogProc));
        EXPECT(strstr(QXHostLog(), "(\"RealTime=1; HostIdle=0; UndoRedo=0; Waveform=0; PersistIDs=0;\") has been "
                                   "called successfully.") != NULL);
        QXHostRunRealTime();
        EXPECT_STATUS(0, _QX_terminate());
        free(sLog);
        return sFailures == 0 ? 0 : 1;
    }
    /* Before any start: a version, and a stop that has nothing to stop. */
    int number = 0;
    const char* text = NULL;
    EXPECT_STATUS(0, _QX_dylibVersion(NULL, NULL));
    EXPECT_STATUS(0, _QX_dylibVersion(&number, &text));
    EXPECT(number == 151018 && text != NULL && strcmp(text, "1.7.0") == 0);
    EXPECT_STATUS(0, _QX_terminate());

    EXPECT_STATUS(
        0, _QX_initialize("RealTime = 0; HostIdle=0; UndoRedo=1; Waveform=1; PersistIDs=0; Bogus=3;", &QXHostLogProc));
    /* The echo shows the options as understood: spaces around the equals sign gone, the unknown
       Bogus left out. */
    EXPECT(strstr(QXHostLog(), "# QXQuorvex::initialize(\"RealTime=0; HostIdle=0; UndoRedo=1; Waveform=1; "
                               "PersistIDs=0;\") has been called successfully.\n") != NULL);
    /* A write to a socket whose other end is closed (a server gone) fails
     * with EPIPE: it never ends the host. */
    int pair[2];
    EXPECT(socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
    close(pair[1]);
    errno = 0;
    EXPECT(write(pair[0], "x", 1) == -1 && errno == EPIPE);
    close(pair[0]);
    /* A second start only counts. */
    QXHostClearLog();
    EXPECT_STATUS(0, _QX_initialize("RealTime=1;", &QXHostLogProc));
    EXPECT(QXHostLog()[0] == 0);
    /* Undoes only the second start; the engine stays up for the runs below. */
    EXPECT_STATUS(0, _QX_terminate());

    /* Host idling needs both options: one warning, then silence. */
    EXPECT_STATUS(0, _QX_globalIdle());
    EXPECT_STATUS(0, _QX_globalIdle());
    EXPECT(QXHostLogCount("Can't make host-idling") == 1);

    QXHostRunArgumentChecks();
    QXHostRunEngine();
    QXHostRunTracks();
    QXHostRunNonFinite();
    QXHostRunReleaseCycles();

    EXPECT_STATUS(0, _QX_terminate());
    /* The starts are already matched by now, so this stop has nothing left to end and must still
       give 0. */
    EXPECT_STATUS(0, _QX_terminate());
    free(sLog);
    if (sFailures != 0)
        fprintf(stderr, "%d expectation(s) failed\n", sFailures);
    return sFailures == 0 ? 0 : 1;
}

/* Saves and bounces over files with a second name (a hard link), killed at
 * random moments. A child process, started afresh each round (the engine
 * starts once per process, and a process with threads is never forked),
 * opens a large document and saves it and bounces one of its sequences over
 * and over, alternating two contents, until it is killed with SIGKILL after
 * a random delay. The next open, in the next round's child before it saves
 * in turn, must give the document and the bounce whole, old or new, and
 * leave no recovery copy beside them; a save that then ends leaves nothing
 * of the killed ones. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include "tests/control/cstyle/QXHost.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kRounds = 40, kSequences = 150 };

/* The two versions: the first sequence's name in the document, the length
 * of the bounce (a few megabytes). */
static const char* const kNames[2] = {"Old version", "New version"};
static const double kSeconds[2] = {12.0, 7.0};

static char sDocument[1024];
static char sDocumentLink[1024];
static char sBounce[1024];
static char sBounceLink[1024];

static int StartEngine(void)
{
    return _QX_initialize("RealTime=0; HostIdle=0; UndoRedo=0; Waveform=0;", &QXHostLogProc);
}

static int FirstSequence(int document, int* sequence)
{
    int* ids = NULL;
    int count = 0;
    int const status = _QX_getDocumentSequences(document, &ids, &count);
    if (status != 0 || count < 1)
        return status != 0 ? status : -1;
    *sequence = ids[0];
    return 0;
}

static int CountSequences(int document)
{
    int* ids = NULL;
    int count = 0;
    return _QX_getDocumentSequences(document, &ids, &count) == 0 ? count : -1;
}

/* Saves the version of the document and bounces the version's length. */
static int SaveVersion(int document, int sequence, int version, const char* bounce)
{
    int status = _QX_setObjectParamString(document, sequence, "name", kNames[version]);
    if (status == 0)
        status = _QX_saveDocument(document);
    QXBounceParam const param = {kSeconds[version], 44100.0, 2, 16};
    if (status == 0)
        status = _QX_commandBounceOnTracks(document, sequence, bounce, &param);
    return status;
}

static long long NowMicros(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

/* The whole content of a file; NULL when it can't be read. */
static char* ReadAll(const char* path, long* size)
{
    FILE* const file = fopen(path, "rb");
    if (file == NULL)
        return NULL;
    fseek(file, 0, SEEK_END);
    *size = ftell(file);
    fseek(file, 0, SEEK_SET);
    char* const bytes = malloc((size_t)*size + 1);
    if (bytes != NULL && fread(bytes, 1, (size_t)*size, file) != (size_t)*size) {
        free(bytes);
        fclose(file);
        return NULL;
    }
    fclose(file);
    return bytes;
}

/* Which reference the file holds whole: 0 or 1, -1 for neither. */
static int VersionOf(const char* path, char* const refs[2], const long sizes[2])
{
    long size = 0;
    char* const bytes = ReadAll(path, &size);
    int version = -1;
    for (int v = 0; bytes != NULL && v < 2 && version < 0; ++v) {
        if (size == sizes[v] && memcmp(bytes, refs[v], (size_t)size) == 0)
            version = v;
    }
    free(bytes);
    return version;
}

/* How many hidden files of saves the folder holds: recovery copies, or any. */
static int CountHidden(const char* prefix)
{
    DIR* const dir = opendir(QXHostPath("kills"));
    int count = 0;
    if (dir == NULL)
        return -1;
    for (struct dirent* entry; (entry = readdir(dir)) != NULL;) {
        if (strncmp(entry->d_name, prefix, strlen(prefix)) == 0)
            ++count;
    }
    closedir(dir);
    return count;
}

/* Ends the child: 0 when every call went well. Its copy of the parent's
 * output is never written. */
static void EndChild(int status) { _exit(status == 0 ? 0 : 1); }

/* The document with its sequences, saved with the first version, and the
 * two references of the bounce; writes the time one version takes. */
static void Prepare(int out)
{
    int document = 0;
    int sequence = 0;
    int status = StartEngine();
    if (status == 0)
        status = _QX_newDocument("Kills", &document);
    for (int i = 0; status == 0 && i < kSequences; ++i)
        status = _QX_createSequenceWithSound(document, "Sequence", QXHostPath("kills/tone.wav"), &sequence);
    if (status == 0)
        status = FirstSequence(document, &sequence);
    if (status == 0)
        status = _QX_saveAsDocument(document, sDocument, 1);
    long long const start = NowMicros();
    if (status == 0)
        status = SaveVersion(document, sequence, 1, QXHostPath("kills/ref1.wav"));
    if (status == 0)
        status = SaveVersion(document, sequence, 0, QXHostPath("kills/ref0.wav"));
    long long const span = (NowMicros() - start) / 2;
    if (status == 0)
        status = SaveVersion(document, sequence, 0, sBounce);
    if (write(out, &span, sizeof span) != (ssize_t)sizeof span)
        status = -1;
    EndChild(status);
}

/* Opens the bounce and the document as the next program would: both read
 * whole, the document's first sequence named after one of the versions.
 * Gives 0 when they are. */
static int OpenAndCheck(int* document, int* sequence)
{
    int provider = 0;
    const char* name = NULL;
    int status = StartEngine();
    if (status == 0)
        status = _QX_newProviderWithSound(sBounce, &provider);
    if (status == 0)
        status = _QX_openDocument(sDocument, document);
    if (status == 0)
        status = FirstSequence(*document, sequence);
    if (status == 0)
        status = _QX_getObjectParamString(*document, *sequence, "name", &name);
    if (status == 0 && CountSequences(*document) != kSequences)
        status = -1;
    if (status == 0 && strcmp(name, kNames[0]) != 0 && strcmp(name, kNames[1]) != 0)
        status = -1;
    if (status != 0)
        fprintf(stderr, "the open failed (%d); the log:\n%s\n", status, QXHostLog());
    return status;
}

/* Opens and checks, tells the parent whether the open read both whole, and
 * once the parent has read the files as the open left them, saves and
 * bounces until killed. The process that opens what one kill left is the
 * one the next kill ends: one engine start and one open a round. */
static void OpenThenSaveUntilKilled(int out, int in)
{
    int document = 0;
    int sequence = 0;
    char const opened = OpenAndCheck(&document, &sequence) == 0 ? '0' : '1';
    char go = 0;
    if (write(out, &opened, 1) != 1 || opened != '0' || read(in, &go, 1) != 1)
        EndChild(-1);
    for (int version = 1;; version ^= 1) {
        if (SaveVersion(document, sequence, version, sBounce) != 0)
            EndChild(-1);
    }
}

/* The final open saves both versions, the new one last, so that each file
 * is saved whatever it held. */
static void OpenAndSave(int unused)
{
    (void)unused;
    int document = 0;
    int sequence = 0;
    int status = OpenAndCheck(&document, &sequence);
    if (status == 0)
        status = SaveVersion(document, sequence, 0, sBounce);
    if (status == 0)
        status = SaveVersion(document, sequence, 1, sBounce);
    EndChild(status);
}

/* Runs the function in a child and gives its exit status; -1 when it was
 * killed or could not start. */
static int RunChild(void (*run)(int), int out)
{
    pid_t const child = fork();
    if (child == 0)
        run(out);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void QXHostRunKills(void)
{
    mkdir(QXHostPath("kills"), 0755);
    snprintf(sDocument, sizeof sDocument, "%s", QXHostPath("kills/concert.qvd"));
    snprintf(sDocumentLink, sizeof sDocumentLink, "%s", QXHostPath("kills/concert other name.qvd"));
    snprintf(sBounce, sizeof sBounce, "%s", QXHostPath("kills/bounce.wav"));
    snprintf(sBounceLink, sizeof sBounceLink, "%s", QXHostPath("kills/bounce other name.wav"));
    unlink(sDocument);
    unlink(sDocumentLink);
    unlink(sBounce);
    unlink(sBounceLink);
    EXPECT(QXHostWriteSine(QXHostPath("kills/tone.wav"), 12.0, 44100.0, 0.5) == 0);

    int pipes[2];
    EXPECT(pipe(pipes) == 0);
    EXPECT_STATUS(0, RunChild(Prepare, pipes[1]));
    long long span = 0;
    EXPECT(read(pipes[0], &span, sizeof span) == (ssize_t)sizeof span && span > 0);
    close(pipes[0]);
    close(pipes[1]);
    EXPECT(link(sDocument, sDocumentLink) == 0);
    EXPECT(link(sBounce, sBounceLink) == 0);
    char* refs[2] = {NULL, NULL};
    long sizes[2] = {0, 0};
    refs[0] = ReadAll(QXHostPath("kills/ref0.wav"), &sizes[0]);
    refs[1] = ReadAll(QXHostPath("kills/ref1.wav"), &sizes[1]);
    EXPECT(refs[0] != NULL && refs[1] != NULL && sizes[0] != sizes[1]);
    EXPECT(VersionOf(sBounce, refs, sizes) == 0);
    if (refs[0] == NULL || refs[1] == NULL || span <= 0) {
        free(refs[0]);
        free(refs[1]);
        return;
    }

    /* Each round's child opens what the previous round's kill left (the
     * first, what Prepare saved), then saves until killed after a delay
     * spread over a few saves and bounces; the last one only opens. */
    srand(20261215u);
    int torn = 0;
    int recoveryLeft = 0;
    int bounces[2] = {0, 0};
    for (int round = 0; round <= kRounds; ++round) {
        int results[2];
        int words[2];
        EXPECT(pipe(results) == 0 && pipe(words) == 0);
        pid_t const child = fork();
        if (child == 0)
            OpenThenSaveUntilKilled(results[1], words[0]);
        close(results[1]);
        close(words[0]);
        char opened = 0;
        int const answered = read(results[0], &opened, 1) == 1;
        if (round > 0) {
            int const version = VersionOf(sBounce, refs, sizes);
            int const other = VersionOf(sBounceLink, refs, sizes);
            int const left = CountHidden(".orvel-recovery-");
            int const whole = answered && opened == '0';
            if (!whole || version < 0 || other != version)
                ++torn;
            if (left != 0)
                ++recoveryLeft;
            if (version >= 0)
                ++bounces[version];
            printf("kill %2d: the open %s, the bounce %s, %d recovery cop%s left\n", round - 1,
                   whole ? "read both whole" : "FAILED",
                   version < 0    ? "TORN"
                   : version == 0 ? "old"
                                  : "new",
                   left, left == 1 ? "y" : "ies");
            fflush(stdout);
        } else {
            EXPECT(answered && opened == '0');
        }
        int const saving = round < kRounds && answered && opened == '0' && write(words[1], "g", 1) == 1;
        if (saving)
            usleep((useconds_t)((double)rand() / RAND_MAX * (double)(3 * span)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(results[0]);
        close(words[1]);
        if (round < kRounds)
            EXPECT(saving && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    printf("%d kills: %d torn, %d with a recovery copy left after the open; bounce old %d, new %d\n", kRounds, torn,
           recoveryLeft, bounces[0], bounces[1]);
    EXPECT(torn == 0);
    EXPECT(recoveryLeft == 0);

    /* A save that ends leaves no hidden file of the saves killed before. */
    EXPECT_STATUS(0, RunChild(OpenAndSave, -1));
    EXPECT(VersionOf(sBounce, refs, sizes) == 1);
    EXPECT(CountHidden(".orvel-") == 0);
    free(refs[0]);
    free(refs[1]);
}

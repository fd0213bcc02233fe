#pragma once

// A JACK server name for a test. A test program whose servers have a
// /dev/shm of their own (JackPrivateShm, the usual case) takes one name,
// which no other process sees. Otherwise the servers share the machine's
// registry, and the name comes from a small pool shared by every test
// program of this user on the machine. JACK keeps its servers in a
// registry of eight entries in shared memory; a server that is killed
// leaves its entry behind, and only a server of the same name reclaims it.
// With a name of its own for every run, eight killed servers would stop
// every later server from starting: names from the pool are used again, so
// the entries a killed server leaves are taken back by the next test that
// draws its name. The slot is held by a lock on a file while the test runs
// (released by the system when the test ends, however it ends).

#include "tests/support/JackPrivateShm.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

class JackServerSlot
{
public:
    static constexpr int kSlots = 5;

    JackServerSlot() = default;
    ~JackServerSlot() { Release(); }

    JackServerSlot(JackServerSlot const&) = delete;
    JackServerSlot& operator=(JackServerSlot const&) = delete;

    // Takes a free slot, waiting up to that long for one; false when none
    // became free (the test is then skipped). Every test program of the
    // machine draws from the pool, each holding a slot for up to a minute or
    // two on a loaded machine: the wait is long enough for eight tests at
    // once and another run beside them.
    bool Acquire(std::chrono::seconds wait = std::chrono::seconds(300))
    {
        Release();
        if (JackPrivateShm::IsOwn()) {
            mName = "orvel-test-" + std::to_string(getuid());
            return true;
        }
        static bool const told = [] {
            std::cout << "The JACK servers share the machine's registry (" << JackPrivateShm::Reason() << ")."
                      << std::endl;
            return true;
        }();
        (void)told;
        ReclaimStaleEntries();
        auto const end = std::chrono::steady_clock::now() + wait;
        do {
            for (int slot = 0; slot < kSlots; ++slot) {
                std::string const path =
                    "/tmp/orvel-jack-slot-" + std::to_string(getuid()) + "-" + std::to_string(slot) + ".lock";
                int const fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (fd < 0)
                    continue;
                if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    mFd = fd;
                    mName = "orvel-test-" + std::to_string(getuid()) + "-" + std::to_string(slot);
                    return true;
                }
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Frees the slot; the server of its name must have ended before.
    void Release()
    {
        if (mFd >= 0)
            close(mFd);
        mFd = -1;
        mName.clear();
    }

    std::string const& Name() const { return mName; }

    // Entries left in the registry by killed servers of the tests under
    // names outside the pool (as earlier test runs named them) are reclaimed
    // by starting a server of that name for a moment: it takes the entry
    // over and gives it up when it ends. Names of the pool reclaim their own
    // entries; names of servers still running are left alone.
    static void ReclaimStaleEntries()
    {
        std::string const uid = std::to_string(getuid());
        std::string const command = "for name in $(strings /dev/shm/jack-shm-registry 2>/dev/null | "
                                    "sed -n 's/^jack-" +
                                    uid +
                                    ":\\(orvel-[A-Za-z0-9-]*\\):$/\\1/p'); do "
                                    "case \"$name\" in orvel-test-" +
                                    uid +
                                    "-?) continue;; esac; "
                                    "pgrep -f -- \"-n $name \" >/dev/null && continue; "
                                    "timeout -s TERM 2 jackd --no-realtime -n \"$name\" -d dummy >/dev/null 2>&1; "
                                    "done";
        int const ignored = std::system(command.c_str());
        (void)ignored;
    }

private:
    int mFd = -1;
    std::string mName;
};

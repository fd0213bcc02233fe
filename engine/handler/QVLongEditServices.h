#pragma once

// Some edits run long in one call: a multi-player made with thousands of
// subs takes seconds. A layer that runs edits for a caller with a time limit
// (the scripts and their time-out) installs these services for the time of
// the run; a long edit asks them between its steps and, told to stop, ends
// with the status given before anything reached the document, which stays
// as it was (nothing to undo). Without installed services every edit runs to
// its end.

#include <atomic>

class QVLongEditServices
{
public:
    virtual ~QVLongEditServices() = default;

    // 0 to go on, else the status the edit ends with. Asked on the main
    // thread, between the steps of an edit.
    virtual int CheckGoOn() const = 0;

    // Null uninstalls. The services must outlive their installation.
    static void Install(QVLongEditServices const* services);
    static QVLongEditServices const* GetInstalled();
    // The installed services' answer; 0 without any.
    static int CheckGoOnInstalled();

private:
    static std::atomic<QVLongEditServices const*> sInstalled;
};

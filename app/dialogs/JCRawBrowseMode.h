#pragma once

// What a chooser is for, the program's own browser and the desktop's alike.
enum class JCRawBrowseMode { kOpenFiles, kSaveFile, kChooseFolders, kSaveFolder };

#pragma once

#include <QString>

// How a finished download reached the place the user chose for it.
enum class TPlaced {
  Renamed,  // moved there whole: the old file, if any, was replaced at once
  InPlace,  // the folder takes no new file, so the old file was overwritten
};

// Puts the downloaded file From (in the private work folder) at To, the
// user's choice, replacing what is there, by a rename when To is on the
// same file system: true once it is there. False when it must be copied
// (CopyDownload): To is on another file system (a USB stick, a network
// mount, /dev/shm), where a rename cannot reach, or its folder takes no new
// entry. Throws Exception, in words for the user, on any other failure,
// with From removed.
bool RenameDownload(const QString& From, const QString& To);

// Copies From into a new file beside To and renames that over To, so To is
// either the old file or the whole new one. Where To's folder takes no new
// file (not writable), To itself is overwritten: the only way left, which a
// failure may leave cut short. From is gone afterwards either way. Throws
// Exception, in words for the user, when nothing could be placed. Reads
// and writes the whole file: call it off the window's thread.
TPlaced CopyDownload(const QString& From, const QString& To);

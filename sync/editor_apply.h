// The editor's key commands on the device's tracks.
#pragma once
#include "editor_protocol.h"
#include "sync.h"

// Sets or deletes the key a SYNC_SET_KEY or SYNC_DELETE_KEY command names
// (track: its index among the device's tracks, in the order requested).
// 1 when applied (deleting a key that is not there counts), 0 with the
// reason when the command cannot be taken.
int sync_apply_key_command(sync_device *device, const sync_command *command, const char **why);

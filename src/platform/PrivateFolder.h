#pragma once

#include <string>

// True when Path is a folder that only this user can reach: an absolute path naming a
// directory itself (not a link), owned by the real user, with no access for group or others,
// inside a folder from which nobody else can rename it away.
[[nodiscard]] bool IsPrivateFolder(const std::string& Path);

// Makes Path with mode 0700 when it is absent, then checks it as IsPrivateFolder does; a
// folder of the same name made by anyone else, or made looser, is never taken.
[[nodiscard]] bool MakePrivateFolder(const std::string& Path);

// Where a per-user folder may be: the session's runtime folder, the system's temporary
// folder and the user's cache folder. Empty where there is none.
struct TFolderPlaces {
  std::string Runtime;    // $XDG_RUNTIME_DIR
  std::string Temporary;  // /tmp, never $TMPDIR, which may be shared or relative
  std::string Cache;      // $XDG_CACHE_HOME, else $HOME/.cache
};
[[nodiscard]] TFolderPlaces FolderPlacesFromEnvironment();

// The first of: the runtime folder itself, Temporary/Name-<uid>, Cache/Name, that is
// private (the last two made when absent). Empty when none is: there is then no place for
// anything that only this user may reach.
[[nodiscard]] std::string PrivateRuntimeFolder(const TFolderPlaces& Places,
                                               const std::string& Name);

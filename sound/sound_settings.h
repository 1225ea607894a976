// The host's sound choices, kept in settings.ini (UTF-8 INI, section
// [sound]) in the program's config folder:
//   chat=true|false   clips also go into the chat microphone
//   output=<sink>     where the host hears the clips; empty: the default sink
//   mic=<source>      the host's microphone for the chat; empty: the default
//   volume=0..100     clip volume in percent
// A missing or malformed value reads as its default, so a damaged file never
// stops the program.
#pragma once

#include <string>
#include <string_view>

namespace ravelko {

struct SoundSettings {
  bool chat = false;
  std::string output;
  std::string mic;
  int volume = 100;

  bool operator==(const SoundSettings&) const = default;
};

// The settings that text holds; defaults for whatever it lacks or garbles.
SoundSettings parseSoundSettings(std::string_view text);

// The file's text with its [sound] section holding settings: every other
// line is kept as it is, the section stays where it stood (or is appended).
std::string withSoundSettings(std::string_view text, const SoundSettings& settings);

// $XDG_CONFIG_HOME/ravelko/settings.ini (see appDataFolder()); empty when
// there is no home folder, and then no settings are kept.
std::string soundSettingsPath();

// The settings in the file at path; defaults when it is missing or unreadable
// (or path is empty).
SoundSettings loadSoundSettings(const std::string& path);

// Writes settings into the file at path, atomically, making its folder when
// needed. False, having changed nothing, when that fails or path is empty.
bool saveSoundSettings(const std::string& path, const SoundSettings& settings);

}  // namespace ravelko

/*
 * Checks the chat microphone's pure helpers without a sound server: the module arguments built for
 * the mix sink, the chat source and the microphone loopback, isChatModule's recognition of them,
 * which device names count as plain, chooseMicrophone's pick from a DeviceList, and routeFor's
 * choice of sink. Each test walks a table and streams the row's input into the failure message, so
 * a failing row names itself.
 */
#include "sound/chat_modules.h"

#include <gtest/gtest.h>

#include "sound/sound_controller.h"
#include "sound/sound_devices.h"

namespace ravelko {
namespace {

TEST(ChatModules, EveryModuleCarriesItsMarkAndNamesWhatItJoins) {
  for (const ModuleLoad& module :
       {mixSinkModule(), chatSourceModule(), microphoneLoopbackModule("alsa_input.pci")}) {
    EXPECT_TRUE(isChatModule(module.arguments)) << module.name;
  }
  EXPECT_NE(chatSourceModule().arguments.find("master=ravelko_mix.monitor"), std::string::npos);
  EXPECT_NE(chatSourceModule().arguments.find("device.description=Ravelko_Mic"), std::string::npos);
  std::string loopback = microphoneLoopbackModule("alsa_input.pci").arguments;
  // The trailing spaces make sure each value ends where expected, so a name that merely starts
  // with the same text would not pass.
  for (const char* part : {"source=alsa_input.pci ", "sink=ravelko_mix ", "source_dont_move=true",
                           "sink_dont_move=true"}) {
    EXPECT_NE(loopback.find(part), std::string::npos) << part;
  }
}

// ravelko_sink being rejected shows that recognition goes by the chat's own names, not by the
// ravelko_ prefix.
TEST(ChatModules, RecognisesOnlyItsOwnModules) {
  struct Case {
    const char* arguments;
    bool chat;
  };
  for (const Case& c : {Case{"sink_name=ravelko_mix", true}, Case{"source=x sink=ravelko_mix", true},
                        Case{"source_name=ravelko_mic master=y", true},
                        Case{"sink_name=ravelko_sink", false}, Case{"", false},
                        Case{"sink_name=other", false}}) {
    EXPECT_EQ(isChatModule(c.arguments), c.chat) << c.arguments;
  }
}

TEST(ChatModules, PlainDeviceNames) {
  struct Case {
    const char* name;
    bool plain;
  };
  // Dots, colons, @ and + are allowed; an empty name, a space, =, quotes, a backslash or non-ASCII
  // text make a name not plain.
  for (const Case& c : {Case{"alsa_input.pci-0000_00_1f.3.analog-stereo", true},
                        Case{"bluez_source.00:11:22:33:44:55.a2dp@x+y", true}, Case{"", false},
                        Case{"a b", false}, Case{"a=b", false}, Case{"a\"b", false},
                        Case{"a'b", false}, Case{"a\\b", false}, Case{"耳机", false}}) {
    EXPECT_EQ(isPlainDeviceName(c.name), c.plain) << c.name;
  }
}

// Includes a source whose name has a space, so it is listed but not plain.
DeviceList devices() {
  DeviceList list;
  list.known = true;
  list.sinks = {{"speakers", "Speakers"}, {"headset", "Headset"}};
  list.sources = {{"mic_a", "Mic A"}, {"mic_b", "Mic B"}, {"odd name", "Odd"}};
  list.defaultSink = "speakers";
  list.defaultSource = "mic_a";
  return list;
}

TEST(ChooseMicrophone, WantedWhenThereElseTheDefaultWhenItIsARealMicrophone) {
  struct Case {
    const char* wanted;
    const char* defaultSource;
    const char* chosen;
  };
  // Rows: a listed wanted source wins; an empty or missing one falls back to the default; a
  // monitor default gives none; the chat's own ravelko_mic as default falls to mic_a; the listed
  // but non-plain "odd name" falls to the default mic_b.
  for (const Case& c : {Case{"mic_b", "mic_a", "mic_b"}, Case{"", "mic_a", "mic_a"},
                        Case{"gone", "mic_a", "mic_a"}, Case{"", "speakers.monitor", ""},
                        Case{"", "ravelko_mic", "mic_a"}, Case{"odd name", "mic_b", "mic_b"}}) {
    DeviceList list = devices();
    list.defaultSource = c.defaultSource;
    EXPECT_EQ(chooseMicrophone(list, c.wanted), c.chosen) << c.wanted << " / " << c.defaultSource;
  }
}

// With no sources and the chat's own source as default, there is no microphone to loop back.
TEST(ChooseMicrophone, NoneWhenThereIsNoRealMicrophone) {
  DeviceList list = devices();
  list.sources.clear();
  list.defaultSource = "ravelko_mic";
  EXPECT_EQ(chooseMicrophone(list, ""), "");
}

TEST(RouteFor, FallsBackToTheDefaultAndMixesOnlyWhenTheChatIsOn) {
  struct Case {
    const char* output;
    bool chatOn;
    int volume;
    SoundRoute route;
  };
  // Rows: a listed sink is kept; an empty or unplugged one becomes "" for the default; the mix
  // sink is named only when the chat is on; the volume passes through unchanged.
  for (const Case& c : {Case{"headset", false, 30, {"headset", "", 30}},
                        Case{"", true, 100, {"", "ravelko_mix", 100}},
                        Case{"unplugged", true, 0, {"", "ravelko_mix", 0}}}) {
    SoundSettings settings;
    settings.output = c.output;
    settings.volume = c.volume;
    EXPECT_EQ(routeFor(settings, devices(), c.chatOn), c.route) << c.output;
  }
  // Before the server has listed its sinks, clips go to the default.
  SoundSettings settings;
  settings.output = "headset";
  // DeviceList{} has known false, so even a wanted sink that exists later is not used yet.
  EXPECT_EQ(routeFor(settings, DeviceList{}, false).outputSink, "");
}

}  // namespace
}  // namespace ravelko

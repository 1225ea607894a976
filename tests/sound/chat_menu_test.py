"""The sound menu and the output and volume settings of the real program: a
real right-click opens the menu anywhere but on the playlist, its choices
are saved at once and apply from the next clip, and a server that refuses
modules leaves the board playing with the chat item greyed out."""

import os
import tempfile
import time
import unittest

from chat_rig import (CLIP_TONE, HEARD, RATE, SERVER, SILENT, TONE_CELL, ChatTestCase,
                      PrivateServer, SinkRecording, chat_modules, harness, loudest, pactl,
                      read_settings, write_settings)

LABEL = (60, 520)  # 标签1, bottom left
LIST = (650, 350)  # the playlist
GRID_BUTTON = (16 + 72 + 32, 216 + 40 + 16)  # cell (2, 2)
CELL_ITEMS = 4  # 换成我的声音…, 改名…, 恢复默认, 快捷键…


@harness.needs_session
class SoundMenuTest(ChatTestCase, unittest.TestCase):
    def keys(self, *keys):
        harness.run("xdotool", "key", "--delay", "80", *keys)

    def heard_clip(self, program, recording_env=None, monitor=None):
        recording = SinkRecording(env=recording_env, monitor=monitor, rate=RATE)
        self.click(program, TONE_CELL)
        time.sleep(1.2)
        return loudest(recording.stop(), CLIP_TONE)

    def test_menu_turns_the_chat_on_and_the_volume_down(self):
        program = self.start()
        self.assertFalse(self.open_menu(program, *LIST), "the playlist opened the sound menu")
        self.assertTrue(self.open_menu(program, *LABEL), "no menu on a right-click")
        self.keys("Down", "Down", "Return")  # 送入语音（虚拟麦克风）
        self.assertTrue(harness.wait_for(lambda: "chat=true" in read_settings(self.config), 5),
                        read_settings(self.config))
        self.wait_for_chat()
        self.assertGreater(self.heard_clip(program), HEARD)

        self.assertTrue(self.open_menu(program, *GRID_BUTTON), "no menu on a grid button")
        # A clip cell's own four items come first, then the sound menu.
        self.keys(*(["Down"] * (CELL_ITEMS + 4)), "Right", *(["Down"] * 10), "Return")  # 音量 0%
        self.assertTrue(harness.wait_for(lambda: "volume=0\n" in read_settings(self.config), 5),
                        read_settings(self.config))
        # Needs the output to honour the route's volume.
        self.assertLess(self.heard_clip(program), SILENT, "volume 0 still sounds")
        self.exit_with_escape(program)
        self.assertEqual(chat_modules(), [])

    def test_clips_go_to_the_chosen_output(self):
        other = pactl("load-module", "module-null-sink", "sink_name=other_out", "rate=44100",
                      "channels=2")
        try:
            write_settings(self.config, "[sound]\noutput=other_out\n")
            program = self.start()
            time.sleep(1.0)  # the program lists the sinks
            recording = SinkRecording(monitor="other_out.monitor", rate=RATE)
            # Needs the output to honour the route's sink.
            self.assertLess(self.heard_clip(program), SILENT, "the clip went to the default sink")
            self.assertGreater(loudest(recording.stop(), CLIP_TONE), HEARD,
                               "the clip did not reach the chosen output")
            self.exit_with_escape(program)
        finally:
            pactl("unload-module", other, check=False)

    @unittest.skipIf(SERVER != "pulseaudio", "needs a PulseAudio that refuses module loading")
    def test_a_server_that_refuses_modules_leaves_the_board_playing(self):
        with tempfile.TemporaryDirectory() as folder:
            server = PrivateServer(folder, daemon_args=["--disallow-module-loading"])
            try:
                server.start()
                write_settings(self.config, "[sound]\nchat=true\n")
                program = self.start(env=server.client_env())
                time.sleep(1.5)
                heard = self.heard_clip(program, server.client_env(), "fault_sink.monitor")
                self.assertGreater(heard, HEARD, "the board went silent")
                # The greyed-out item cannot be toggled.
                self.assertTrue(self.open_menu(program, *LABEL))
                self.keys("Down", "Down", "Return", "Escape", "Escape")
                time.sleep(0.5)
                self.assertIn("chat=true", read_settings(self.config))
                self.exit_with_escape(program)
                errors = program.process.stderr.read().decode()
                self.assertEqual(errors.count("refused to load"), 1, errors)
            finally:
                server.close()


if __name__ == "__main__":
    unittest.main()

"""The chat microphone of the real program, heard through the sound server:
the host's microphone and the clips in ravelko_mic, the clips alone on the
speakers, the modules gone after Esc, one set after a kill -9 and a restart,
nothing loaded while the setting is off. Run on the session's PulseAudio and
on PipeWire (tools/test-session.sh --pipewire)."""

import os
import signal
import time
import unittest

from chat_rig import (CLIP_TONE, HEARD, MIC_TONE, RATE, SILENT, TONE_CELL, ChatTestCase,
                      SinkRecording, chat_modules, harness, levels, loudest, one_full_set,
                      write_settings)


@harness.needs_session
class ChatMicrophoneTest(ChatTestCase, unittest.TestCase):
    def test_the_chat_hears_mic_and_clip_the_speakers_the_clip_alone(self):
        write_settings(self.config, "[sound]\nchat=true\n")
        program = self.start()
        self.wait_for_chat()
        mic = SinkRecording(monitor="ravelko_mic", rate=RATE)
        speakers = SinkRecording(rate=RATE)
        self.assertTrue(harness.wait_for(lambda: loudest(mic.so_far()[-RATE:], MIC_TONE) > HEARD,
                                         10), "the microphone's tone did not reach ravelko_mic")
        time.sleep(1.0)  # the speakers' recording begins without the clip
        self.click(program, TONE_CELL)
        time.sleep(2.0)  # the clip lasts 1.5 s
        chat, heard = mic.stop(), speakers.stop()

        # Throughout, the room hears the host (a loaded machine may drop a
        # block now and then); the clip joins in.
        mic_levels = levels(chat, MIC_TONE)
        voiced = sum(level > HEARD / 2 for level in mic_levels) / max(1, len(mic_levels))
        self.assertGreater(voiced, 0.9, "the host's voice was missing from ravelko_mic in "
                           "%.0f%% of it" % (100 * (1 - voiced)))
        # Twice the usual bar: a block the loaded machine drops from the
        # voice splashes a little of every frequency, the clip's included.
        self.assertGreater(loudest(chat, CLIP_TONE), 2 * HEARD, "the clip was not in ravelko_mic")
        # The host hears the clip, and never their own voice.
        self.assertGreater(loudest(heard, CLIP_TONE), HEARD, "the clip was not on the speakers")
        # Judged where the clip is silent: its start and end splash a little
        # of every frequency into the 20 ms windows around them.
        clip_levels, voice_levels = levels(heard, CLIP_TONE), levels(heard, MIC_TONE)
        between = [voice for clip, voice in zip(clip_levels, voice_levels) if clip < SILENT]
        self.assertGreater(len(between), 50, "no stretch without the clip was recorded")
        self.assertLess(max(between), SILENT, "the host's voice reached the speakers")

        self.exit_with_escape(program)
        self.assertEqual(chat_modules(), [], "modules were left after Esc")

    def test_kill_and_restart_leave_exactly_one_set_and_sigterm_removes_it(self):
        write_settings(self.config, "[sound]\nchat=true\n")
        first = self.start()
        self.wait_for_chat()
        first.process.kill()
        first.wait(10)
        self.assertTrue(one_full_set(chat_modules()), "the killed run's set should still be there")
        second = self.start()
        self.wait_for_chat()
        time.sleep(1.0)
        self.assertTrue(one_full_set(chat_modules()), "not exactly one set: %s" % chat_modules())
        second.process.send_signal(signal.SIGTERM)
        self.assertEqual(second.wait(10), 0, "SIGTERM did not end the program with status 0")
        self.assertEqual(chat_modules(), [], "modules were left after SIGTERM")

    def test_off_by_default_loads_nothing_and_sigint_exits_cleanly(self):
        program = self.start()
        time.sleep(2.0)
        self.assertEqual(chat_modules(), [])
        program.process.send_signal(signal.SIGINT)
        self.assertEqual(program.wait(10), 0, "SIGINT did not end the program with status 0")


if __name__ == "__main__":
    unittest.main()

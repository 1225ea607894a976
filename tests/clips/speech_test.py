"""The spoken clips' phrases are read as Mandarin by the generator's voice, and
the generator's check refuses a voice that reads them with another language's
rules. Runs espeak-ng (Debian package espeak-ng, test group)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "make_clips"))
import make_clips  # noqa: E402
import speech  # noqa: E402

# espeak-ng 1.51's "cmn" voice spells each character in pinyin with a tone
# digit and reads that with English rules: the phrases come out as gibberish.
ENGLISH_READING_VOICE = "cmn"


def chinese_pieces():
    return [piece for phrase in make_clips.SPOKEN for piece, latin in speech.pieces(phrase) if not latin]


class MandarinTraceTest(unittest.TestCase):
    def test_every_chinese_piece_stays_mandarin_with_tones(self):
        for piece in chinese_pieces():
            with self.subTest(piece=piece):
                trace = speech.phonemes(piece)
                self.assertEqual(speech.switches(piece), [], trace)
                # a Mandarin syllable carries its tone as digits (ts'uo51, t'iE214n)
                self.assertRegex(trace, r"[0-9]{2,3}", trace)
                speech.check_mandarin(piece)

    def test_the_english_reading_voice_is_refused_for_every_phrase(self):
        for piece in chinese_pieces():
            with self.subTest(piece=piece):
                with self.assertRaisesRegex(ValueError, r"switches to en"):
                    speech.check_mandarin(piece, ENGLISH_READING_VOICE)

    def test_a_latin_name_is_its_own_piece(self):
        cases = {
            "本软件音效由 Ravelko 制作": [("本软件音效由", False), ("Ravelko", True), ("制作", False)],
            "做人要厚道点": [("做人要厚道点", False)],
            "喂，精神病热线": [("喂，精神病热线", False)],
        }
        for phrase, pieces in cases.items():
            with self.subTest(phrase=phrase):
                self.assertEqual(speech.pieces(phrase), pieces)


if __name__ == "__main__":
    unittest.main()

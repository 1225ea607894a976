/*
 * Turns each way a sound import or a board.ini write can fail into one message for the host,
 * naming the cause and what to do. importFailureMessage finds the step that failed, asks
 * clipMessage, copyMessage or boardWriteMessage for that step's words, and then adds the note that
 * nothing changed. Each switch leaves its catch-all cases to a fallback after it.
 */
#include "effects/board_messages.h"

#include <string_view>

namespace ravelko {
namespace {

std::string clipMessage(ClipError error) {
  switch (error) {
    case ClipError::kUnreadable:
      return "无法读取这个文件。请确认它还在、是一个普通文件，并且你有权限读取它。";
    case ClipError::kTooLarge:
      return "这个文件太大（超过 100 MB）。请选一个较小的声音文件，或先把它剪短。";
    case ClipError::kEmpty:
      return "这个文件是空的，里面没有声音。请换一个文件。";
    case ClipError::kNotAudio:
      return "这不是能播放的音频文件。请选择 MP3、WAV、FLAC、Ogg Vorbis 或 Opus 格式的声音文件。";
    case ClipError::kUndecodable:
      return "这个音频文件无法解码：它可能已损坏，或者声道多于两个。"
             "请换一个文件，或先用其他软件把它转换成 MP3 或 WAV。";
    case ClipError::kTooLong:
      return "这个声音太长（超过 10 分钟）。请先把它剪短，再换到按钮上。";
    case ClipError::kSilent:
      return "这个文件里只有静音。请换一个有声音的文件。";
    case ClipError::kStopped:
    case ClipError::kNone:
      break;
  }
  // kStopped, kNone and any value outside the enum all end here and are read as an interrupted
  // import.
  return "导入声音时被中断。请再试一次。";
}

std::string copyMessage(const ImportResult& copy, const std::string& folder) {
  switch (copy.error) {
    // A copy that fails for these two reasons shows the same words as a decode that failed for
    // them.
    case ImportError::notAFile:
      return clipMessage(ClipError::kUnreadable);
    case ImportError::tooLarge:
      return clipMessage(ClipError::kTooLarge);
    case ImportError::unreadable:
      return "复制时无法读取这个文件。请确认你有权限读取它，然后再试一次。";
    case ImportError::readOnlyFolder:
      return "无法把声音保存到文件夹 " + folder + "：没有写入权限。请检查这个文件夹的权限后再试。";
    case ImportError::noSpace:
      return "磁盘空间不足，无法保存这个声音的副本。请清理一些空间后再试。";
    case ImportError::other:
    case ImportError::none:
      break;
  }
  // other and none name the system's error through importErrorText(copy.errorNumber).
  return "无法保存这个声音的副本（" + importErrorText(copy.errorNumber) + "）。请再试一次。";
}

}  // namespace

std::string importFailureMessage(const SoundImportOutcome& outcome,
                                 const std::string& soundsFolder) {
  // Added after each failure, with a blank line before it.
  constexpr std::string_view nothingChanged = "\n\n按钮和它原来的声音都没有改变。";
  switch (outcome.failedAt) {
    case SoundImportOutcome::Step::kDecode:
      return clipMessage(outcome.clipError) + std::string(nothingChanged);
    case SoundImportOutcome::Step::kCopy:
      return copyMessage(outcome.copy, soundsFolder) + std::string(nothingChanged);
    case SoundImportOutcome::Step::kStore:
      return boardWriteMessage(outcome.write) + std::string(nothingChanged);
    case SoundImportOutcome::Step::kDone:
      break;
  }
  // kDone is not a failure, so its message is empty.
  return {};
}

std::string boardWriteMessage(BoardWrite write) {
  switch (write) {
    case BoardWrite::written:
      return {};
    case BoardWrite::invalidValue:
      return "这个值不能保存。";
    case BoardWrite::noHomeFolder:
      return "找不到你的主文件夹，所以更改无法保存。请设置 HOME 后重新启动 Ravelko。";
    case BoardWrite::readOnlyFile:
      return "board.ini 是只读的，更改没有保存。如果想保存，请去掉它的只读属性后再试。";
    case BoardWrite::readOnlyFolder:
      return "无法在设置文件夹里写入 board.ini：没有写入权限。请检查文件夹的权限后再试。";
    case BoardWrite::busy:
      return "另一个程序正在写 board.ini。请稍等一下再试。";
    case BoardWrite::unreadable:
      return "board.ini 无法读取，为了不丢失你的设置，没有覆盖它。请检查它的权限后再试。";
    case BoardWrite::failed:
      break;
  }
  // failed, and any value outside the enum, gets the hint that the disk may be full.
  return "board.ini 无法写入（磁盘可能已满）。请检查磁盘后再试。";
}

}  // namespace ravelko

/*
 * Joins the calling thread to the scheduler's Pro Audio task and, only if that succeeded, leaves
 * it on destruction.
 */
#include "audio/wasapi/pro_audio_thread.h"

#include <avrt.h>

namespace ravelko {

ProAudioThread::ProAudioThread() {
  DWORD index = 0;
  task_ = AvSetMmThreadCharacteristicsW(L"Pro Audio", &index);
}

ProAudioThread::~ProAudioThread() {
  if (task_ != nullptr) AvRevertMmThreadCharacteristics(task_);
}

}  // namespace ravelko

/*
 * One status per binding in the same order, all with the given state and an empty message; no
 * bindings give none.
 */
#include "hotkeys/hotkey_binding.h"

namespace ravelko {

std::vector<BindingStatus> statusesOf(const std::vector<HotkeyBinding>& bindings,
                                      BindingState state) {
  std::vector<BindingStatus> statuses;
  statuses.reserve(bindings.size());
  for (const HotkeyBinding& binding : bindings) statuses.push_back({binding.id, state, {}});
  return statuses;
}

}  // namespace ravelko

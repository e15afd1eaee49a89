// A judgement that depends on a text key alone, remembered per thread: log lines and answers
// ask about the same few keys again and again. Each judging function has its own memo. Keys
// come from outside, so the memo starts over once it holds `kKeyMemoLimit` keys.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace pelmo {

inline constexpr std::size_t kKeyMemoLimit = 4096;

template <auto Judge>
auto rememberedJudgement(std::string_view key) {
  using Answer = std::invoke_result_t<decltype(Judge), std::string_view>;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  thread_local std::unordered_map<std::string, Answer, Hash, std::equal_to<>> answers;
  if (const auto it = answers.find(key); it != answers.end()) return it->second;
  const Answer answer = Judge(key);
  if (answers.size() >= kKeyMemoLimit) answers.clear();
  answers.emplace(std::string(key), answer);
  return answer;
}

}  // namespace pelmo

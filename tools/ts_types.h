// The TypeScript spelling of the value types that written records hold, for the generators of
// the page's copies of the back end's records. A member type without a spelling here fails to
// compile in the generator that meets it, so a record cannot reach the page half described.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "json/codecs_extra.h"

namespace velmora::tools {

// The name the page gives an enum of fixed texts; specialised next to the generator that emits it.
template <class E>
inline constexpr std::string_view ts_enum_name = {};

template <class M>
struct TsType;

template <>
struct TsType<std::string> {
  static std::string name() { return "string"; }
};
template <>
struct TsType<bool> {
  static std::string name() { return "boolean"; }
};
template <class N>
requires std::is_same_v<N, std::uint32_t> || std::is_same_v<N, std::uint64_t> || std::is_same_v<N, std::int64_t> ||
    std::is_same_v<N, double>
struct TsType<N> {
  static std::string name() { return "number"; }
};
template <json::FixedText S>
struct TsType<json::Const<S>> {
  static std::string name() { return fmt::format("\"{}\"", json::Const<S>::kText); }
};
template <json::HasTexts E>
requires(!ts_enum_name<E>.empty()) struct TsType<E> {
  static std::string name() { return std::string(ts_enum_name<E>); }
};
template <json::HasTable R>
struct TsType<R> {
  static std::string name() { return std::string(json::table<R>.name); }
};
template <class T>
struct TsType<std::vector<T>> {
  static std::string name() {
    const std::string element = TsType<T>::name();
    return element.find(' ') == std::string::npos ? element + "[]" : "(" + element + ")[]";
  }
};
template <class T>
struct TsType<std::optional<T>> {
  static std::string name() { return TsType<T>::name() + " | null"; }
};

// Calls f(field) for each field of record R's table, in declared order.
template <class R, class F>
void for_each_field(F&& f) {
  std::apply([&](const auto&... field) { (f(field), ...); }, json::table<R>.fields);
}

template <class Field>
using MemberOf = typename std::remove_cvref_t<Field>::Member;

// "{ key: type; ... }" of record R, its keys in the order they are written.
template <class R>
std::string ts_object() {
  std::string members;
  for_each_field<R>([&](const auto& field) {
    members +=
        fmt::format("{}{}: {}", members.empty() ? "" : "; ", field.key, TsType<MemberOf<decltype(field)>>::name());
  });
  return "{ " + members + " }";
}

}  // namespace velmora::tools

// What a core operation changed, as a set of flags of the window's own kinds.
// Panels look at the set and redraw only what it names, so no operation has to
// know which panel shows what.
#pragma once

#include <initializer_list>
#include <type_traits>

namespace zentavo::core {

template <class Kind>
class Changes {
  static_assert(std::is_enum_v<Kind>);
  using Bits = unsigned;

 public:
  constexpr Changes() = default;
  constexpr Changes(Kind kind) : m_bits(bit(kind)) {}  // NOLINT: a kind is a set of one
  constexpr Changes(std::initializer_list<Kind> kinds) {
    for (Kind k : kinds) m_bits |= bit(k);
  }

  constexpr bool has(Kind kind) const { return (m_bits & bit(kind)) != 0; }
  constexpr bool any() const { return m_bits != 0; }
  constexpr explicit operator bool() const { return any(); }
  constexpr Changes& operator|=(Changes other) {
    m_bits |= other.m_bits;
    return *this;
  }
  friend constexpr Changes operator|(Changes a, Changes b) { return a |= b; }
  friend constexpr bool operator==(Changes a, Changes b) = default;

 private:
  static constexpr Bits bit(Kind k) { return Bits{1} << static_cast<Bits>(k); }
  Bits m_bits = 0;
};

}  // namespace zentavo::core

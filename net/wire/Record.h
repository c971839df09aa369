#pragma once
// How a record or an enumeration states its wire form: one line after its definition,
//
//     WIRE_RECORD(LobbyInfo, Msg, LobbyId)
//     WIRE_ENUM(RequestType, API, RPC, EVENT)
//
// lists the fields in wire order (or the members whose names are written), and the generic
// code of net/wire/Json.h writes and reads every record from that list alone. The line must
// sit in the namespace of the type, where argument-dependent lookup finds it.
#include <array>
#include <string_view>
#include <tuple>

namespace wire {

template <class C, class M>
struct Field {
    std::string_view name;
    M C::*member;
};

template <class E>
struct EnumMember {
    E value;
    std::string_view name;
};

}  // namespace wire

// clang-format off
#define WIRE_PARENS ()
#define WIRE_EXPAND(...) WIRE_EXPAND3(WIRE_EXPAND3(WIRE_EXPAND3(WIRE_EXPAND3(__VA_ARGS__))))
#define WIRE_EXPAND3(...) WIRE_EXPAND2(WIRE_EXPAND2(WIRE_EXPAND2(WIRE_EXPAND2(__VA_ARGS__))))
#define WIRE_EXPAND2(...) WIRE_EXPAND1(WIRE_EXPAND1(WIRE_EXPAND1(WIRE_EXPAND1(__VA_ARGS__))))
#define WIRE_EXPAND1(...) __VA_ARGS__
#define WIRE_FOR_EACH(macro, T, ...) __VA_OPT__(WIRE_EXPAND(WIRE_FOR_EACH_STEP(macro, T, __VA_ARGS__)))
#define WIRE_FOR_EACH_STEP(macro, T, a, ...) \
    macro(T, a) __VA_OPT__(, WIRE_FOR_EACH_AGAIN WIRE_PARENS(macro, T, __VA_ARGS__))
#define WIRE_FOR_EACH_AGAIN() WIRE_FOR_EACH_STEP

#define WIRE_FIELD_ENTRY(T, f) ::wire::Field<T, decltype(T::f)>{#f, &T::f}
#define WIRE_RECORD(T, ...)                                                          \
    constexpr auto WireFields(const T*)                                              \
    {                                                                                \
        return std::make_tuple(WIRE_FOR_EACH(WIRE_FIELD_ENTRY, T, __VA_ARGS__));     \
    }                                                                                \
    constexpr std::string_view WireName(const T*) { return #T; }

#define WIRE_ENUM_ENTRY(E, m) ::wire::EnumMember<E>{E::m, #m}
#define WIRE_ENUM(E, ...)                                                            \
    constexpr auto WireEnumMembers(const E*)                                         \
    {                                                                                \
        return std::array{WIRE_FOR_EACH(WIRE_ENUM_ENTRY, E, __VA_ARGS__)};           \
    }                                                                                \
    constexpr std::string_view WireName(const E*) { return #E; }
// clang-format on

/*
 * Applies a macro to each argument by making the preprocessor rescan its own output.
 */
#pragma once
// NM_FOR_EACH(M, a, b, c) expands to M(a) M(b) M(c); up to 256 arguments.
#define NM_PARENS ()
// Each level multiplies the rescans by four.
#define NM_EXPAND(...) NM_EXPAND4(NM_EXPAND4(NM_EXPAND4(NM_EXPAND4(__VA_ARGS__))))
#define NM_EXPAND4(...) NM_EXPAND3(NM_EXPAND3(NM_EXPAND3(NM_EXPAND3(__VA_ARGS__))))
#define NM_EXPAND3(...) NM_EXPAND2(NM_EXPAND2(NM_EXPAND2(NM_EXPAND2(__VA_ARGS__))))
#define NM_EXPAND2(...) NM_EXPAND1(NM_EXPAND1(NM_EXPAND1(NM_EXPAND1(__VA_ARGS__))))
#define NM_EXPAND1(...) __VA_ARGS__
#define NM_FOR_EACH(macro, ...) __VA_OPT__(NM_EXPAND(NM_FOR_EACH_HELPER(macro, __VA_ARGS__)))
// NM_PARENS stands apart to delay the next step until a later scan, since a macro cannot expand
// inside itself.
#define NM_FOR_EACH_HELPER(macro, a1, ...) macro(a1) __VA_OPT__(NM_FOR_EACH_AGAIN NM_PARENS(macro, __VA_ARGS__))
#define NM_FOR_EACH_AGAIN() NM_FOR_EACH_HELPER

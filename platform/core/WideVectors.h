#pragma once
// Four-wide vector code (picked when run, on processors that have it) leaves the upper halves of
// the vector registers in use, and the compiler does not clear them on every way out of it (not
// at all without optimisation). Until something does, every two-wide instruction of the thread
// runs several times slower on some processors: the rest of the program, not only the loop.

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Clears them; called where four-wide code has ended, before two-wide code runs. Does nothing on
// processors without four-wide vectors.
void LeaveWideVectors();

// Lanes of doubles for loops written once with their width as a parameter: TDoubles<1> is one
// double, TDoubles<2> a two-wide vector, TDoubles<4> a four-wide one, each with the few operations
// such loops use; every width gives the same bits, lane by lane, as the one-wide operations say.
// Masks (TMask) have all bits of a lane set for true, none for false.
//
// The four-wide lanes use the compiler's vector operators, not the instructions' own functions:
// those may only be called from functions compiled for four-wide vectors, every template instance
// included. Inside a function compiled for them (QB_LANES_4, which also takes every call it makes
// into itself) the four-wide lanes become four-wide instructions; elsewhere the same code runs as
// pairs of two-wide ones (slower, the same numbers).
namespace lanes {

#if defined(__x86_64__) && defined(__GNUC__)
#define QB_LANES_4 __attribute__((target("avx2"), flatten))
inline constexpr int kWidest = 4;
#elif defined(__SSE2__)
inline constexpr int kWidest = 2;
#else
inline constexpr int kWidest = 1;
#endif

// The widest lanes this processor runs (1, 2 or 4); asked once.
int WidestLanes();

#define QB_LANE inline __attribute__((always_inline))

template <int W>
struct TDoubles;
template <int W>
struct TMask;

template <>
struct TMask<1> {
    std::uint64_t M;
    static QB_LANE TMask Of(bool value) { return {-static_cast<std::uint64_t>(value)}; }
};

template <>
struct TDoubles<1> {
    static constexpr int Width = 1;
    double V;
    static QB_LANE TDoubles Load(const double* from) { return {*from}; }
    static QB_LANE TDoubles Broadcast(double value) { return {value}; }
    QB_LANE void Store(double* to) const { *to = V; }
    QB_LANE void Stream(double* to) const { *to = V; }
    // The value of the first lane.
    QB_LANE double First() const { return V; }
    QB_LANE std::uint64_t Bits() const { return std::bit_cast<std::uint64_t>(V); }
    static QB_LANE TDoubles FromBits(std::uint64_t bits) { return {std::bit_cast<double>(bits)}; }
    // Pairs (a, b) in their order, Width of them in one and the next: the a's and the b's.
    static QB_LANE void Deinterleave(TDoubles one, TDoubles next, TDoubles& a, TDoubles& b)
    {
        a = one;
        b = next;
    }
    static QB_LANE void StorePairs(double* to, TDoubles a, TDoubles b)
    {
        to[0] = a.V;
        to[1] = b.V;
    }
};

QB_LANE TDoubles<1> operator+(TDoubles<1> a, TDoubles<1> b) { return {a.V + b.V}; }
QB_LANE TDoubles<1> operator-(TDoubles<1> a, TDoubles<1> b) { return {a.V - b.V}; }
QB_LANE TDoubles<1> operator*(TDoubles<1> a, TDoubles<1> b) { return {a.V * b.V}; }
QB_LANE TDoubles<1> operator/(TDoubles<1> a, TDoubles<1> b) { return {a.V / b.V}; }
QB_LANE TMask<1> operator==(TDoubles<1> a, TDoubles<1> b) { return TMask<1>::Of(a.V == b.V); }
QB_LANE TMask<1> operator>(TDoubles<1> a, TDoubles<1> b) { return TMask<1>::Of(a.V > b.V); }
QB_LANE TMask<1> operator>=(TDoubles<1> a, TDoubles<1> b) { return TMask<1>::Of(a.V >= b.V); }
QB_LANE TMask<1> operator<(TDoubles<1> a, TDoubles<1> b) { return TMask<1>::Of(a.V < b.V); }
QB_LANE TMask<1> IsNaN(TDoubles<1> a) { return TMask<1>::Of(a.V != a.V); }
QB_LANE TMask<1> operator|(TMask<1> a, TMask<1> b) { return {a.M | b.M}; }
QB_LANE bool Any(TMask<1> m) { return m.M != 0; }
// The bits of a lane as a mask.
QB_LANE TMask<1> AsMask(TDoubles<1> a) { return {a.Bits()}; }

#if defined(__SSE2__)
template <>
struct TMask<2> {
    __m128d M;
};

template <>
struct TDoubles<2> {
    static constexpr int Width = 2;
    __m128d V;
    static QB_LANE TDoubles Load(const double* from) { return {_mm_loadu_pd(from)}; }
    static QB_LANE TDoubles Broadcast(double value) { return {_mm_set1_pd(value)}; }
    static QB_LANE TDoubles Of(double first, double second) { return {_mm_set_pd(second, first)}; }
    QB_LANE double First() const { return _mm_cvtsd_f64(V); }
    QB_LANE void Store(double* to) const { _mm_storeu_pd(to, V); }
    // Past the cache; `to` on 16 bytes.
    QB_LANE void Stream(double* to) const { _mm_stream_pd(to, V); }
    static QB_LANE void Deinterleave(TDoubles one, TDoubles next, TDoubles& a, TDoubles& b)
    {
        a.V = _mm_unpacklo_pd(one.V, next.V);
        b.V = _mm_unpackhi_pd(one.V, next.V);
    }
    static QB_LANE void StorePairs(double* to, TDoubles a, TDoubles b)
    {
        _mm_storeu_pd(to, _mm_unpacklo_pd(a.V, b.V));
        _mm_storeu_pd(to + 2, _mm_unpackhi_pd(a.V, b.V));
    }
};

QB_LANE TDoubles<2> operator+(TDoubles<2> a, TDoubles<2> b) { return {_mm_add_pd(a.V, b.V)}; }
QB_LANE TDoubles<2> operator-(TDoubles<2> a, TDoubles<2> b) { return {_mm_sub_pd(a.V, b.V)}; }
QB_LANE TDoubles<2> operator*(TDoubles<2> a, TDoubles<2> b) { return {_mm_mul_pd(a.V, b.V)}; }
QB_LANE TDoubles<2> operator/(TDoubles<2> a, TDoubles<2> b) { return {_mm_div_pd(a.V, b.V)}; }
QB_LANE TMask<2> operator==(TDoubles<2> a, TDoubles<2> b) { return {_mm_cmpeq_pd(a.V, b.V)}; }
QB_LANE TMask<2> operator>(TDoubles<2> a, TDoubles<2> b) { return {_mm_cmpgt_pd(a.V, b.V)}; }
QB_LANE TMask<2> operator>=(TDoubles<2> a, TDoubles<2> b) { return {_mm_cmpge_pd(a.V, b.V)}; }
QB_LANE TMask<2> operator<(TDoubles<2> a, TDoubles<2> b) { return {_mm_cmplt_pd(a.V, b.V)}; }
QB_LANE TMask<2> IsNaN(TDoubles<2> a) { return {_mm_cmpunord_pd(a.V, a.V)}; }
QB_LANE TMask<2> operator|(TMask<2> a, TMask<2> b) { return {_mm_or_pd(a.M, b.M)}; }
QB_LANE bool Any(TMask<2> m) { return _mm_movemask_pd(m.M) != 0; }
QB_LANE TMask<2> AsMask(TDoubles<2> a) { return {a.V}; }
// A mask of two lanes, each set where that lane of either half is.
QB_LANE TMask<2> Folded(TMask<2> m) { return m; }
QB_LANE TDoubles<2> Abs(TDoubles<2> a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.V)}; }
QB_LANE TDoubles<2> Max(TDoubles<2> a, TDoubles<2> b) { return {_mm_max_pd(a.V, b.V)}; }
QB_LANE TDoubles<2> And(TMask<2> m, TDoubles<2> a) { return {_mm_and_pd(m.M, a.V)}; }
QB_LANE TDoubles<2> AndNot(TMask<2> m, TDoubles<2> a) { return {_mm_andnot_pd(m.M, a.V)}; }
QB_LANE TDoubles<2> operator|(TDoubles<2> a, TDoubles<2> b) { return {_mm_or_pd(a.V, b.V)}; }
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The four-wide lanes go by reference and come back inside structures: a vector of their size
// passed by value is passed differently with and without four-wide vectors (the compiler warns).
using TWideBits = long long __attribute__((vector_size(32)));

template <>
struct TMask<4> {
    TWideBits M;
};

template <>
struct TDoubles<4> {
    static constexpr int Width = 4;
    __m256d V;
    static QB_LANE TDoubles Load(const double* from)
    {
        TDoubles d;
        __builtin_memcpy(&d.V, from, sizeof d.V);
        return d;
    }
    static QB_LANE TDoubles Broadcast(double value) { return {__m256d{value, value, value, value}}; }
    static QB_LANE TDoubles FromBits(const TMask<4>& bits) { return {reinterpret_cast<__m256d>(bits.M)}; }
    QB_LANE double First() const { return V[0]; }
    QB_LANE TMask<4> Bits() const { return {reinterpret_cast<TWideBits>(V)}; }
    QB_LANE void Store(double* to) const { __builtin_memcpy(to, &V, sizeof V); }
    // Past the cache in two-wide halves, so that `to` need only be on 16 bytes.
    QB_LANE void Stream(double* to) const
    {
        _mm_stream_pd(to, __m128d{V[0], V[1]});
        _mm_stream_pd(to + 2, __m128d{V[2], V[3]});
    }
    static QB_LANE void Deinterleave(const TDoubles& one, const TDoubles& next, TDoubles& a, TDoubles& b)
    {
        // Unpacked, the pairs come in the order 0 2 1 3.
        const __m256d firsts = __builtin_shufflevector(one.V, next.V, 0, 4, 2, 6);
        const __m256d seconds = __builtin_shufflevector(one.V, next.V, 1, 5, 3, 7);
        a.V = __builtin_shufflevector(firsts, firsts, 0, 2, 1, 3);
        b.V = __builtin_shufflevector(seconds, seconds, 0, 2, 1, 3);
    }
    static QB_LANE void StorePairs(double* to, const TDoubles& a, const TDoubles& b)
    {
        // Unpacked, the pairs of 0 and 2 and those of 1 and 3; then the halves in their order.
        const __m256d even = __builtin_shufflevector(a.V, b.V, 0, 4, 2, 6);
        const __m256d odd = __builtin_shufflevector(a.V, b.V, 1, 5, 3, 7);
        TDoubles{__builtin_shufflevector(even, odd, 0, 1, 4, 5)}.Store(to);
        TDoubles{__builtin_shufflevector(even, odd, 2, 3, 6, 7)}.Store(to + 4);
    }
};

using TDoubles4 = const TDoubles<4>&;
using TMask4 = const TMask<4>&;

QB_LANE TDoubles<4> operator+(TDoubles4 a, TDoubles4 b) { return {a.V + b.V}; }
QB_LANE TDoubles<4> operator-(TDoubles4 a, TDoubles4 b) { return {a.V - b.V}; }
QB_LANE TDoubles<4> operator*(TDoubles4 a, TDoubles4 b) { return {a.V * b.V}; }
QB_LANE TDoubles<4> operator/(TDoubles4 a, TDoubles4 b) { return {a.V / b.V}; }
QB_LANE TMask<4> operator==(TDoubles4 a, TDoubles4 b) { return {a.V == b.V}; }
QB_LANE TMask<4> operator>(TDoubles4 a, TDoubles4 b) { return {a.V > b.V}; }
QB_LANE TMask<4> operator>=(TDoubles4 a, TDoubles4 b) { return {a.V >= b.V}; }
QB_LANE TMask<4> operator<(TDoubles4 a, TDoubles4 b) { return {a.V < b.V}; }
QB_LANE TMask<4> IsNaN(TDoubles4 a) { return {a.V != a.V}; }
QB_LANE TMask<4> operator|(TMask4 a, TMask4 b) { return {a.M | b.M}; }
QB_LANE bool Any(TMask4 m)
{
    const auto both = __builtin_shufflevector(m.M, m.M, 0, 1) | __builtin_shufflevector(m.M, m.M, 2, 3);
    return _mm_movemask_pd(reinterpret_cast<__m128d>(both)) != 0;
}
QB_LANE TMask<4> AsMask(TDoubles4 a) { return a.Bits(); }
QB_LANE TMask<2> Folded(TMask4 m)
{
    const auto both = __builtin_shufflevector(m.M, m.M, 0, 1) | __builtin_shufflevector(m.M, m.M, 2, 3);
    return {reinterpret_cast<__m128d>(both)};
}
QB_LANE TDoubles<4> Abs(TDoubles4 a)
{
    return TDoubles<4>::FromBits({a.Bits().M & ~TDoubles<4>::Broadcast(-0.0).Bits().M});
}
QB_LANE TDoubles<4> Max(TDoubles4 a, TDoubles4 b) { return {a.V > b.V ? a.V : b.V}; }
QB_LANE TDoubles<4> And(TMask4 m, TDoubles4 a) { return TDoubles<4>::FromBits({m.M & a.Bits().M}); }
QB_LANE TDoubles<4> AndNot(TMask4 m, TDoubles4 a) { return TDoubles<4>::FromBits({~m.M & a.Bits().M}); }
QB_LANE TDoubles<4> operator|(TDoubles4 a, TDoubles4 b) { return TDoubles<4>::FromBits({a.Bits().M | b.Bits().M}); }
#endif

// As the vector instruction picks: the first where it is above the second, else the second
// (not-a-number cases included).
QB_LANE TDoubles<1> Max(TDoubles<1> a, TDoubles<1> b) { return {a.V > b.V ? a.V : b.V}; }
QB_LANE TDoubles<1> Abs(TDoubles<1> a) { return TDoubles<1>::FromBits(a.Bits() & ~std::bit_cast<std::uint64_t>(-0.0)); }
// a where the mask is set (And) or clear (AndNot), else +0.
QB_LANE TDoubles<1> And(TMask<1> m, TDoubles<1> a) { return TDoubles<1>::FromBits(m.M & a.Bits()); }
QB_LANE TDoubles<1> AndNot(TMask<1> m, TDoubles<1> a) { return TDoubles<1>::FromBits(~m.M & a.Bits()); }
QB_LANE TDoubles<1> operator|(TDoubles<1> a, TDoubles<1> b) { return TDoubles<1>::FromBits(a.Bits() | b.Bits()); }

// Masks or-ed over a loop W lanes at a time and over its one-wide rest: whether any lane was set.
template <int W>
struct TAnyOf {
    TMask<W> Lanes{};
    TMask<1> One{};
    QB_LANE void Add(const TMask<W>& m) { Lanes = Lanes | m; }
    QB_LANE void Add(const TMask<1>& m)
        requires(W > 1)
    {
        One = One | m;
    }
    QB_LANE bool Set() const { return Any(Lanes) || Any(One); }
};

// a where the mask is set, else b.
template <int W>
QB_LANE TDoubles<W> Blend(const TMask<W>& m, const TDoubles<W>& a, const TDoubles<W>& b)
{
    return And(m, a) | AndNot(m, b);
}

}  // namespace lanes

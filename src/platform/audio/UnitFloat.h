#pragma once
// A float that always holds a value in 0..1, however it is written: a volume that game code
// lowers by the frame time each frame rests at 0 instead of sinking below it.
#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"

namespace engine {

class UnitFloat {
public:
    UnitFloat(float value = 0.0f) : value_(Clamp(value)) {}
    UnitFloat& operator=(float value) {
        value_ = Clamp(value);
        return *this;
    }
    operator float() const { return value_; }
    UnitFloat& operator+=(float d) { return *this = value_ + d; }
    UnitFloat& operator-=(float d) { return *this = value_ - d; }
    UnitFloat& operator*=(float f) { return *this = value_ * f; }

private:
    static float Clamp(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
    float value_;
};

template <> struct FieldCodec<UnitFloat> {
    static void Read(const Json& v, UnitFloat& out, ReadContext& ctx) {
        float f = 0.0f;
        FieldCodec<float>::Read(v, f, ctx);
        out = f;
    }
    static void Remap(UnitFloat&, const RemapContext&) {}
    static Json Write(const UnitFloat& v) { return static_cast<float>(v); }
};

} // namespace engine

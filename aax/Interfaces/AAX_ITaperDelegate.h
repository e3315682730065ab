#pragma once
// Taper delegates: the conversion between a parameter's real value and its
// normalized position (0 to 1) as the host sees it.

class AAX_ITaperDelegateBase
{
public:
    // Public so that a taper of any value type can be deleted through it,
    // and so that stack objects can be destroyed through it.
    virtual ~AAX_ITaperDelegateBase() {}
};

template <typename T>
class AAX_ITaperDelegate : public AAX_ITaperDelegateBase
{
public:
    ~AAX_ITaperDelegate() override {}
    // A new taper with the same settings, owned by the caller.
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T GetMaximumValue() const = 0;
    virtual T GetMinimumValue() const = 0;
    virtual T ConstrainRealValue(T value) const = 0;
    virtual T NormalizedToReal(double normalizedValue) const = 0;
    virtual double RealToNormalized(T realValue) const = 0;
};

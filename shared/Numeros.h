#pragma once
// Number rules shared by every program: reading a number from the start of a text, rounding halves to
// the even neighbour, rounding down, and narrowing to a field's width.

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

// Reads a decimal number from the start of a text: blanks are skipped, reading stops at the first
// character that cannot continue the number, and a text without a leading number gives 0.
double Val(const QString& texto);

// True when the whole text (blanks allowed around it) is one decimal number, written without blanks.
bool EsNumerico(const QString& texto);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline double Redondear(double x)
{
    return std::nearbyint(x);
}
// Toward minus infinity.
inline double RedondearAbajo(double x)
{
    return std::floor(x);
}

// Rounds and then narrows to the integer type T, holding to its range.
template <typename T> T Acotar(double x)
{
    const double r = Redondear(x);
    if (std::isnan(r))
        return 0;
    const double minimo = static_cast<double>(std::numeric_limits<T>::min());
    const double maximo = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(r, minimo, maximo));
}

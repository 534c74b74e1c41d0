#include "shared/Numeros.h"

#include <QRegularExpression>

namespace {

bool EsBlanco(QChar c)
{
    // Only these four characters are blanks; any other character ends the number.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// Scans a number from `pos`, skipping blanks between its characters as a reader of typed numbers does.
// Returns the number of characters of the text that the number used (0 when none).
qsizetype LeerNumero(const QString& texto, double& valor)
{
    // cifras is the number without its blanks. fin is the index just past the last digit used, so
    // trailing blanks and a final point are not counted.
    QString cifras;
    qsizetype pos = 0;
    qsizetype fin = 0;
    const qsizetype n = texto.size();
    auto saltarBlancos = [&] {
        while (pos < n && EsBlanco(texto[pos]))
            ++pos;
    };
    saltarBlancos();
    // Blanks may follow the sign: "- 3" reads -3.
    if (pos < n && (texto[pos] == QLatin1Char('+') || texto[pos] == QLatin1Char('-'))) {
        cifras += texto[pos++];
        saltarBlancos();
    }
    bool hayCifras = false;
    bool hayPunto = false;
    while (pos < n) {
        const QChar c = texto[pos];
        // Only ASCII digits are taken, though isDigit alone also accepts digits of other scripts.
        if (c.isDigit() && c.unicode() < 128) {
            cifras += c;
            hayCifras = true;
            fin = ++pos;
        } else if (c == QLatin1Char('.') && !hayPunto) {
            cifras += c;
            hayPunto = true;
            ++pos;
        } else if (EsBlanco(c)) {
            ++pos;
        } else {
            break;
        }
    }
    // A sign or a point alone gives 0, with no characters used.
    if (!hayCifras) {
        valor = 0;
        return 0;
    }
    // An exponent is taken only when digits follow it.
    if (pos < n && (texto[pos] == QLatin1Char('e') || texto[pos] == QLatin1Char('E') ||
                    texto[pos] == QLatin1Char('d') || texto[pos] == QLatin1Char('D'))) {
        qsizetype p = pos + 1;
        QString exponente = QStringLiteral("e");
        if (p < n && (texto[p] == QLatin1Char('+') || texto[p] == QLatin1Char('-')))
            exponente += texto[p++];
        bool hayExponente = false;
        while (p < n && texto[p].isDigit() && texto[p].unicode() < 128) {
            exponente += texto[p++];
            hayExponente = true;
        }
        if (hayExponente) {
            cifras += exponente;
            fin = p;
        }
    }
    bool ok = false;
    // A conversion that fails gives 0.
    valor = cifras.toDouble(&ok);
    if (!ok)
        valor = 0;
    return fin;
}

} // namespace

double Val(const QString& texto)
{
    double valor = 0;
    LeerNumero(texto, valor);
    return valor;
}

bool EsNumerico(const QString& texto)
{
    static const QRegularExpression numero(
        QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eEdD][+-]?[0-9]+)?\\s*$"));
    return numero.match(texto).hasMatch();
}

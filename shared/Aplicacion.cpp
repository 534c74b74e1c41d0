#include "shared/Aplicacion.h"

#include <QFont>
#include <QFontDatabase>

void Preparar_Fuentes()
{
    // fontconfig already maps "Comic Sans MS" and "Courier New" to metric look-alikes. "Microsoft Sans
    // Serif" is the scalable twin, with the same metrics, of the bitmap face "MS Sans Serif".
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
}

QString Familia_De_Diseno(const QString& familia)
{
    if (!QFontDatabase::hasFamily(familia) || QFontDatabase::isSmoothlyScalable(familia))
        return familia;
    const QStringList sustitutas = QFont::substitutes(familia);
    for (const QString& sustituta : sustitutas) {
        if (QFontDatabase::hasFamily(sustituta) && QFontDatabase::isSmoothlyScalable(sustituta))
            return sustituta;
    }
    return familia;
}

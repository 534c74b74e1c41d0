/*
 * Supplies the clock and today's date, each of which tests can fix through state shared in this
 * file, and splits a path into its levels below a root folder. A negative tick count or an invalid
 * date hands back to the system's clock or Qt's current date.
 */
#include "platform/system.h"
#include "platform/system_sistema.h"

#include <QDir>

namespace platform {

namespace {
QDate hoyFijado;
qint64 tickFijado = -1;
} // namespace

qint64 TickCount()
{
    if (tickFijado >= 0)
        return tickFijado;
    return sistema::TickCountSistema();
}

QDate Hoy()
{
    if (hoyFijado.isValid())
        return hoyFijado;
    return QDate::currentDate();
}

void FijarHoy(const QDate& fecha)
{
    hoyFijado = fecha;
}
void FijarTickCount(qint64 ms)
{
    tickFijado = ms;
}

} // namespace platform

namespace platform::sistema {

bool NivelesDentro(const QString& raiz, const QString& ruta, QStringList& niveles)
{
    const QString base = QDir::cleanPath(RutaLocal(raiz));
    const QString destino = QDir::cleanPath(RutaLocal(ruta));
    if (base.isEmpty() || destino.isEmpty())
        return false;
    if (destino.compare(base, kMayusculasEnRutas) == 0) {
        niveles.clear();
        return true;
    }
    // A root such as "/" already ends with its separator, so "/tmp/x" below it gives the levels
    // "tmp" and "x".
    const QString prefijo = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!destino.startsWith(prefijo, kMayusculasEnRutas))
        return false;
    niveles = destino.mid(prefijo.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& nivel : niveles)
        if (!NivelAdmitido(nivel))
            return false;
    return true;
}

} // namespace platform::sistema

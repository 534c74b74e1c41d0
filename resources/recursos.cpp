#include "resources/recursos.h"

#include <QFile>
#include <QImage>

QStringList Recursos_Del_Salvapantallas()
{
    return {};
}

bool Recursos_Integros(const QStringList& rutas)
{
    for (const QString& ruta : rutas) {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::ReadOnly))
            return false;
        const QByteArray datos = archivo.readAll();
        if (ruta.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
            if (datos.size() < 44 || !datos.startsWith("RIFF") || datos.mid(8, 4) != "WAVE")
                return false;
        } else if (QImage::fromData(datos).isNull()) {
            return false;
        }
    }
    return true;
}

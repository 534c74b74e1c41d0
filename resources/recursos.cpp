#include "resources/recursos.h"

#include <QFile>
#include <QImage>

// The resources live in this static library and nothing else refers to them, so they are registered
// here, from a file that every program links. (The macro must stand outside any namespace.)
static bool Registrar_Recursos()
{
    Q_INIT_RESOURCE(salvapantallas);
    Q_INIT_RESOURCE(iconos);
    return true;
}
static const bool registrados = Registrar_Recursos();

QIcon Icono_Programa(const QString& programa)
{
    (void)registrados;
    QIcon icono;
    for (int lado : {16, 32, 48, 256})
        icono.addFile(QStringLiteral(":/iconos/%1-%2.png").arg(programa).arg(lado), QSize(lado, lado));
    return icono;
}

QStringList Recursos_Del_Salvapantallas()
{
    (void)registrados;
    return {kFondoBurbujas,
            kFondoFijo,
            kBarraTanqueIzq,
            kBarraTanqueDer,
            kLogoKVT,
            kFotoDeStock,
            kSonidoBurbujas,
            QStringLiteral(":/iconos/abisora-16.png"),
            QStringLiteral(":/iconos/abisora-32.png"),
            QStringLiteral(":/iconos/abisora-48.png"),
            QStringLiteral(":/iconos/abisora-256.png")};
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

/*
 * Reads and writes the catalogue through the platform profile calls. Sections, keys and values are
 * encoded to Windows-1252 before writing and decoded after reading. Leer_Catalogo is the base
 * reader: the number and date readers parse its text, and Enumerar walks sections Tesvo_001 up to
 * Ultimo_Tesvo_Cacheado with it. Multi-key writes go through Grabar_Secciones_Catalogo, which
 * replaces the file once for the whole batch.
 */
#include "shared/Catalogo.h"

#include "platform/profile.h"
#include "platform/system.h"
#include "shared/Buscar.h"
#include "shared/CodePage1252.h"
#include "shared/Numeros.h"

#include <QRegularExpression>

namespace {

// The key whose emptiness keeps a tesvo out of an enumeration.
enum class Clave
{
    ArchivoHTML,
    Nombre
};

ListaCatalogo Enumerar(const QString& carpeta, Clave prueba)
{
    ListaCatalogo lista;
    // Without the file the list is empty, with ultimo 0.
    lista.existe = Existe_Catalogo(carpeta);
    if (!lista.existe)
        return lista;
    using Catalogo::Limite;
    lista.ultimo = Leer_Numero_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado, {},
                                        Limite::Lista);
    // An ultimo of 0 or less gives no entries. Numbers whose key is empty are skipped, so the
    // numbers may have gaps, but they stay in increasing order.
    for (int n = 1; n <= lista.ultimo; ++n) {
        const QString seccion = Seccion_Tesvo(static_cast<qint16>(n));
        EntradaCatalogo entrada;
        entrada.numero = static_cast<qint16>(n);
        if (prueba == Clave::ArchivoHTML) {
            entrada.archivoHTML = Leer_Catalogo(carpeta, seccion, Catalogo::ArchivoHTML, {}, Limite::Lista);
            if (entrada.archivoHTML.isEmpty())
                continue;
        } else {
            // The other two keys are read only for entries that are kept.
            entrada.nombre = Leer_Catalogo(carpeta, seccion, Catalogo::Nombre, {}, Limite::Lista);
            if (entrada.nombre.isEmpty())
                continue;
            entrada.archivoHTML = Leer_Catalogo(carpeta, seccion, Catalogo::ArchivoHTML, {}, Limite::Lista);
            entrada.archivoPIC = Leer_Catalogo(carpeta, seccion, Catalogo::ArchivoPIC, {}, Limite::Lista);
        }
        lista.entradas.push_back(entrada);
    }
    return lista;
}

} // namespace

QString Ruta_Catalogo(const QString& carpetaArchivos)
{
    // The folder and the file name are joined with a backslash in the form the profile calls
    // receive.
    return carpetaArchivos + QStringLiteral("\\Abisora.ini");
}

bool Existe_Catalogo(const QString& carpetaArchivos)
{
    return platform::ExisteArchivoPerfil(Ruta_Catalogo(carpetaArchivos));
}

QString Seccion_Tesvo(qint16 numero)
{
    // The number is widened to int first, so -32768 keeps its magnitude. Examples: 7 gives
    // "Tesvo_007", -5 gives "Tesvo_-005", and 1234 gives "Tesvo_1234".
    const QString cifras =
        QString::number(qAbs(static_cast<int>(numero))).rightJustified(3, QLatin1Char('0'));
    return QStringLiteral("Tesvo_") + (numero < 0 ? QStringLiteral("-") : QString()) + cifras;
}

QString Leer_Catalogo(const QString& carpetaArchivos, const QString& seccion, const QString& clave,
                      const QString& porDefecto, Catalogo::Limite limite)
{
    QByteArray valor = platform::GetPrivateProfileStringA(
        Codificar_1252(seccion), Codificar_1252(clave), Codificar_1252(porDefecto), static_cast<int>(limite),
        Ruta_Catalogo(carpetaArchivos));
    // Everything from the first NUL byte on is dropped before decoding.
    const qsizetype nulo = valor.indexOf('\0');
    if (nulo >= 0)
        valor.truncate(nulo);
    return Recortar(Decodificar_1252(valor));
}

qint16 Leer_Numero_Catalogo(const QString& carpetaArchivos, const QString& seccion, const QString& clave,
                            const QString& porDefecto, Catalogo::Limite limite)
{
    return Acotar<qint16>(Val(Leer_Catalogo(carpetaArchivos, seccion, clave, porDefecto, limite)));
}

QDate Leer_Fecha_Catalogo(const QString& carpetaArchivos, const QString& clave)
{
    const QDate fecha = Fecha_De_Texto(
        Leer_Catalogo(carpetaArchivos, Catalogo::Principal, clave, {}, Catalogo::Limite::Fechas));
    // Example: "3/7/2024" reads as 3 July 2024. "31/02/2024" fits the pattern, but QDate makes it
    // invalid, so it reads as two days before today.
    return fecha.isValid() ? fecha : platform::Hoy().addDays(-2);
}

bool Grabar_Catalogo(const QString& carpetaArchivos, const QString& seccion, const QString& clave,
                     const QString& valor)
{
    return platform::WritePrivateProfileStringA(Codificar_1252(seccion), Codificar_1252(clave),
                                                Codificar_1252(valor), Ruta_Catalogo(carpetaArchivos));
}

bool Grabar_Claves_Catalogo(const QString& carpetaArchivos, const QString& seccion,
                            const QList<QPair<QString, QString>>& claves)
{
    return Grabar_Secciones_Catalogo(carpetaArchivos, {{seccion, claves}});
}

bool Grabar_Secciones_Catalogo(const QString& carpetaArchivos,
                               const QList<QPair<QString, QList<QPair<QString, QString>>>>& secciones)
{
    // Each section's name and its keys are encoded in the order given.
    QList<platform::ClavesDeSeccion> enBytes;
    for (const auto& [seccion, claves] : secciones) {
        platform::ClavesDeSeccion s{Codificar_1252(seccion), {}};
        for (const auto& [clave, valor] : claves)
            s.claves.append({Codificar_1252(clave), Codificar_1252(valor)});
        enBytes.append(std::move(s));
    }
    return platform::GrabarSeccionesPerfil(enBytes, Ruta_Catalogo(carpetaArchivos));
}

bool Grabar_Numero_Catalogo(const QString& carpetaArchivos, const QString& seccion, const QString& clave,
                            qint16 numero)
{
    return Grabar_Catalogo(carpetaArchivos, seccion, clave, QString::number(numero));
}

bool Grabar_Fecha_Catalogo(const QString& carpetaArchivos, const QString& clave, const QDate& fecha)
{
    return Grabar_Catalogo(carpetaArchivos, Catalogo::Principal, clave, Texto_Fecha(fecha));
}

QString Texto_Fecha(const QDate& fecha)
{
    return fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

QDate Fecha_De_Texto(const QString& texto)
{
    // The pattern is compiled once. It is anchored, so any extra text makes the whole value fail;
    // blanks at both ends are trimmed first.
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch partes = forma.match(Recortar(texto));
    if (!partes.hasMatch())
        return {};
    // The captures come in day, month, year order, and QDate takes them as year, month, day.
    return QDate(partes.captured(3).toInt(), partes.captured(2).toInt(), partes.captured(1).toInt());
}

ListaCatalogo Enumerar_Catalogo_Salvapantallas(const QString& carpetaArchivos)
{
    return Enumerar(carpetaArchivos, Clave::ArchivoHTML);
}

ListaCatalogo Enumerar_Catalogo_Lista(const QString& carpetaArchivos)
{
    return Enumerar(carpetaArchivos, Clave::Nombre);
}

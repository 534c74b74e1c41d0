// What Windows reads from each program before it runs it: the application manifest (the execution
// level, the supported systems, Common Controls 6, per-monitor DPI awareness, the code page), parsed
// both as XML and by the system's own loader, and the version numbers of the version resource.
#include "Comun.h"

#include <QDir>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <windows.h>

#include <map>

namespace {

QByteArray Ansi(const QString& archivo)
{
    return QDir::toNativeSeparators(archivo).toLocal8Bit();
}

QString Programa(const char* nombre)
{
    return QStringLiteral(ABISORA_PROGRAMAS "/") + QLatin1String(nombre);
}

// The bytes of the manifest resource (type 24, name 1), empty when there is none.
QByteArray Manifiesto(const QString& archivo)
{
    HMODULE modulo = ::LoadLibraryExA(Ansi(archivo).constData(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!modulo)
        return {};
    QByteArray bytes;
    if (HRSRC recurso = ::FindResourceA(modulo, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        const auto* datos = static_cast<const char*>(::LockResource(::LoadResource(modulo, recurso)));
        if (datos)
            bytes = QByteArray(datos, static_cast<qsizetype>(::SizeofResource(modulo, recurso)));
    }
    ::FreeLibrary(modulo);
    return bytes;
}

// What a manifest says, element by element: "element@attribute" for an attribute, the element's
// name for its text; repeated entries joined by blanks.
std::map<QString, QString> Leer(const QByteArray& xml, QString& error)
{
    std::map<QString, QString> valores;
    const auto anotar = [&](const QString& clave, const QString& valor) {
        QString& actual = valores[clave];
        actual = actual.isEmpty() ? valor : actual + QLatin1Char(' ') + valor;
    };
    QXmlStreamReader lector(xml);
    while (!lector.atEnd()) {
        if (lector.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString elemento = lector.name().toString();
        for (const QXmlStreamAttribute& atributo : lector.attributes())
            anotar(elemento + QLatin1Char('@') + atributo.name().toString(), atributo.value().toString());
        if (elemento == QLatin1String("dpiAwareness") || elemento == QLatin1String("activeCodePage") ||
            elemento == QLatin1String("dpiAware"))
            anotar(elemento, lector.readElementText());
    }
    error = lector.hasError() ? lector.errorString() : QString();
    return valores;
}

// The version numbers a program's version resource gives, as "a.b.c.d".
QString VersionFija(const QString& archivo)
{
    DWORD nada = 0;
    const DWORD largo = ::GetFileVersionInfoSizeA(Ansi(archivo).constData(), &nada);
    QByteArray datos(static_cast<qsizetype>(largo), '\0');
    if (largo == 0 || !::GetFileVersionInfoA(Ansi(archivo).constData(), 0, largo, datos.data()))
        return {};
    VS_FIXEDFILEINFO* fija = nullptr;
    UINT tamano = 0;
    if (!::VerQueryValueA(datos.constData(), "\\", reinterpret_cast<void**>(&fija), &tamano) || !fija)
        return {};
    return QStringLiteral("%1.%2.%3.%4")
        .arg(HIWORD(fija->dwFileVersionMS))
        .arg(LOWORD(fija->dwFileVersionMS))
        .arg(HIWORD(fija->dwFileVersionLS))
        .arg(LOWORD(fija->dwFileVersionLS));
}

TEST(Manifiestos, EveryProgramCarriesItsManifestAndVersion)
{
    const struct
    {
        const char* archivo;
        const char* nivel;
    } programas[] = {
        {"Abisora.scr", "asInvoker"},
        {"Halvex.exe", "asInvoker"},
        {"Instalador.exe", "requireAdministrator"},
    };
    QStringList numeros = QStringLiteral(ABISORA_VERSION).split(QLatin1Char('.'));
    while (numeros.size() < 4)
        numeros << QStringLiteral("0");
    const QString version = numeros.mid(0, 4).join(QLatin1Char('.'));

    for (const auto& programa : programas) {
        SCOPED_TRACE(programa.archivo);
        const QString archivo = Programa(programa.archivo);
        const QByteArray xml = Manifiesto(archivo);
        ASSERT_FALSE(xml.isEmpty());
        QString error;
        const std::map<QString, QString> dice = Leer(xml, error);
        EXPECT_EQ(error, QString());
        const auto valor = [&](const char* clave) {
            const auto encontrado = dice.find(QLatin1String(clave));
            return encontrado == dice.end() ? QString() : encontrado->second;
        };
        EXPECT_EQ(valor("requestedExecutionLevel@level"), programa.nivel);
        EXPECT_EQ(valor("requestedExecutionLevel@uiAccess"), "false");
        // Windows 10 and 11 share one identifier.
        EXPECT_EQ(valor("supportedOS@Id"), "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}");
        EXPECT_EQ(valor("assemblyIdentity@name"), QStringLiteral("KVT.Abisora.") +
                                                      QString(programa.archivo).section('.', 0, 0) +
                                                      QStringLiteral(" Microsoft.Windows.Common-Controls"));
        EXPECT_EQ(valor("assemblyIdentity@version"), version + QStringLiteral(" 6.0.0.0"));
        EXPECT_EQ(valor("dpiAwareness"), "PerMonitorV2");
        EXPECT_EQ(valor("dpiAware"), "true/pm");
        EXPECT_EQ(valor("activeCodePage"), "UTF-8");

        // The system's own loader accepts it: an activation context is made from the resource.
        const QByteArray ruta = Ansi(archivo);
        ACTCTXA contexto = {};
        contexto.cbSize = sizeof contexto;
        contexto.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        contexto.lpSource = ruta.constData();
        contexto.lpResourceName = MAKEINTRESOURCEA(1);
        const HANDLE activacion = ::CreateActCtxA(&contexto);
        EXPECT_NE(activacion, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
        if (activacion != INVALID_HANDLE_VALUE)
            ::ReleaseActCtx(activacion);

        EXPECT_EQ(VersionFija(archivo), version);
    }
}

} // namespace

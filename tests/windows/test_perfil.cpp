// The project's profile reader against the system's own GetPrivateProfileStringA on the same files:
// every case reads the same bytes from both.
#include "Comun.h"

#include "common/Entorno.h"
#include "platform/profile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Reads through the system's own call into a zero-filled buffer of tamano bytes and keeps only the
// characters it reports copying, so the zero fill and the terminating NUL are left out of the
// result.
QByteArray DelSistema(const QByteArray& seccion, const QByteArray& clave, const QByteArray& porDefecto,
                      int tamano, const QString& archivo)
{
    // A size of zero or less gives empty without calling the system; a negative size cast to DWORD
    // would otherwise pass a huge length for a small buffer.
    if (tamano <= 0)
        return {};
    QByteArray buffer(tamano, '\0');
    const DWORD largo = ::GetPrivateProfileStringA(
        seccion.constData(), clave.constData(), porDefecto.constData(), buffer.data(),
        static_cast<DWORD>(tamano), QDir::toNativeSeparators(archivo).toLocal8Bit().constData());
    // The count the system returns never includes the terminator, so with a tamano of 5 at most
    // four bytes come back, which is what CutToBuffer and DefaultCut compare against.
    return buffer.left(static_cast<qsizetype>(largo));
}

struct Caso
{
    const char* nombre;
    QByteArray archivo;
    QByteArray seccion, clave;
    // Cases that give only name, file, section and key fall back to this default and this buffer
    // size.
    QByteArray porDefecto = "def";
    int tamano = 256;
};

TEST(Perfil, ReadsTheSameBytesAsTheSystem)
{
    // One section shared by most cases: values with blanks around them, double and single quotes,
    // an unmatched quote and tabs, so each case shows how both readers trim or keep those
    // characters.
    const QByteArray comun = "[Tesvos]\r\nUltimo=12\r\nTitulo1=  El pulpo  \r\nTitulo2=\"Entre comillas\"\r\n"
                             "Titulo3='simples'\r\nTitulo4=\"solo una\r\nTitulo5=\t tab\t\r\n";
    const Caso casos[] = {
        {"Plain", comun, "Tesvos", "Ultimo"},
        {"BlanksAround", comun, "Tesvos", "Titulo1"},
        {"DoubleQuotes", comun, "Tesvos", "Titulo2"},
        {"SingleQuotes", comun, "Tesvos", "Titulo3"},
        {"OneQuoteOnly", comun, "Tesvos", "Titulo4"},
        {"Tabs", comun, "Tesvos", "Titulo5"},
        {"SectionCase", comun, "TESVOS", "ultimo"},
        {"MissingKey", comun, "Tesvos", "NoEsta"},
        {"MissingSection", comun, "Otra", "Ultimo"},
        {"DefaultTrailingBlanks", comun, "Otra", "x", "valor   "},
        {"CutToBuffer", comun, "Tesvos", "Titulo1", "def", 5},
        {"BufferOfOne", comun, "Tesvos", "Ultimo", "def", 1},
        {"DefaultCut", comun, "Otra", "x", "largo por defecto", 6},
        {"DuplicateSectionFirstWins", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\nj=4\r\n", "A", "k"},
        {"DuplicateKeyFirstWins", "[A]\r\nk=1\r\nK=2\r\n", "A", "K"},
        {"LineFeedsOnly", "[A]\nk=uno\nj=dos\n", "A", "j"},
        {"LastLineWithoutBreak", "[A]\r\nk=uno\r\nj=dos", "A", "j"},
        {"BlanksAroundNames", "[ A ]\r\n  k  =  v  \r\n", "A", "k"},
        {"EmptyValue", "[A]\r\nk=\r\n", "A", "k"},
        {"EqualsInValue", "[A]\r\nk=a=b\r\n", "A", "k"},
        {"Latin1Bytes", "[A]\r\nk=Oc\xe9\x61no\r\n", "A", "k"},
        {"KeyBeforeAnySection", "k=1\r\n[A]\r\nk=2\r\n", "A", "k"},
        {"EmptyFile", "", "A", "k"},
    };
    const QTemporaryDir carpeta;
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A separate numbered file per case, caso0.ini, caso1.ini and so on, so no case reads what
        // an earlier case wrote.
        const QString archivo = carpeta.path() + QStringLiteral("/caso%1.ini").arg(n++);
        EscribirArchivo(archivo, caso.archivo);
        const QByteArray sistema =
            DelSistema(caso.seccion, caso.clave, caso.porDefecto, caso.tamano, archivo);
        const QByteArray propio = platform::GetPrivateProfileStringA(caso.seccion, caso.clave,
                                                                     caso.porDefecto, caso.tamano, archivo);
        // Raw bytes are compared, so any difference in trimming, quoting or cutting shows up, not
        // only a different value.
        EXPECT_EQ(propio, sistema);
    }
    // A file that is not there gives the default, as the system does.
    const QString falta = carpeta.path() + QStringLiteral("/no-esta.ini");
    EXPECT_EQ(platform::GetPrivateProfileStringA("A", "k", "def", 256, falta),
              DelSistema("A", "k", "def", 256, falta));
}

TEST(Perfil, WhatTheProjectWritesTheSystemReads)
{
    const QTemporaryDir carpeta;
    const QString archivo = carpeta.path() + QStringLiteral("/Abisora.ini");
    EscribirArchivo(archivo, "[Tesvos]\r\nUltimo=1\r\n\r\n[Otra]\r\nx=y\r\n");
    // The first write replaces an existing value; the second names the section in lower case; the
    // third creates a section that is not in the file yet.
    ASSERT_TRUE(platform::WritePrivateProfileStringA("Tesvos", "Ultimo", "2", archivo));
    ASSERT_TRUE(platform::WritePrivateProfileStringA("tesvos", "Titulo2", "El pulpo", archivo));
    ASSERT_TRUE(platform::WritePrivateProfileStringA("Nueva", "k", "v", archivo));
    // An empty default here means a value the system cannot find reads as empty instead of passing
    // by accident.
    EXPECT_EQ(DelSistema("Tesvos", "Ultimo", "", 256, archivo), "2");
    EXPECT_EQ(DelSistema("Tesvos", "Titulo2", "", 256, archivo), "El pulpo");
    EXPECT_EQ(DelSistema("Otra", "x", "", 256, archivo), "y");
    EXPECT_EQ(DelSistema("Nueva", "k", "", 256, archivo), "v");
}

} // namespace

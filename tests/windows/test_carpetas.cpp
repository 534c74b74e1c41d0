// Reads and writes confined to a folder, with Windows paths: drive letters, "\", any letter case; and
// Windows' own folders, read or assumed.
#include "Comun.h"

#include "common/Entorno.h"
#include "platform/system.h"
#include "platform/windows/carpetas.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Each case tells whether ArchivoDentroDe must accept the path as a file inside KVTSS; an accepted
// one must also read back the file's contents.
TEST(Carpetas, ReadsStayInsideTheFolder)
{
    const QTemporaryDir raiz;
    const QString archivos = raiz.path() + QStringLiteral("/KVTSS");
    EscribirArchivo(archivos + QStringLiteral("/htmtesvo/tesvo1.htm"), "<p>pulpo</p>");
    // secreto.txt does exist, so its rejection below comes from its place outside the folder, not
    // from its absence.
    EscribirArchivo(raiz.path() + QStringLiteral("/secreto.txt"), "no");
    QDir().mkpath(archivos + QStringLiteral("/fondos"));
    const QString nativa = QDir::toNativeSeparators(archivos);
    struct Caso
    {
        QString ruta;
        bool dentro;
    } casos[] = {
        {nativa + QStringLiteral("\\htmtesvo\\tesvo1.htm"), true},
        {nativa.toUpper() + QStringLiteral("\\HTMTESVO\\TESVO1.HTM"), true},
        {archivos + QStringLiteral("/htmtesvo/../htmtesvo/tesvo1.htm"), true},
        {nativa + QStringLiteral("\\htmtesvo\\..\\..\\secreto.txt"), false},
        {raiz.path() + QStringLiteral("/secreto.txt"), false},
        {nativa + QStringLiteral("\\fondos"), false},
        {nativa + QStringLiteral("\\htmtesvo\\no-esta.htm"), false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ruta.toStdString());
        // An empty result means the path was rejected; otherwise the result is the path to open.
        const QString real = ArchivoDentroDe(nativa, caso.ruta);
        EXPECT_EQ(!real.isEmpty(), caso.dentro);
        if (caso.dentro) {
            EXPECT_EQ(LeerArchivo(real), "<p>pulpo</p>");
        }
    }
}

TEST(Carpetas, WritesStayInsideTheFolder)
{
    const QTemporaryDir raiz;
    const QString archivos = raiz.path() + QStringLiteral("/KVTSS");
    QDir().mkpath(archivos);
    // Both htmtesvo and indetes1-10 are new, so the call must create more than one level of
    // folders.
    EXPECT_TRUE(CrearCarpetaDentro(archivos, archivos + QStringLiteral("/htmtesvo/indetes1-10")));
    EXPECT_TRUE(QFileInfo(archivos + QStringLiteral("/htmtesvo/indetes1-10")).isDir());
    // The ".." leads out of the folder, so the call must fail and create nothing there, as the
    // next line checks.
    EXPECT_FALSE(CrearCarpetaDentro(archivos, archivos + QStringLiteral("/../fuera")));
    EXPECT_FALSE(QFileInfo(raiz.path() + QStringLiteral("/fuera")).exists());
    EXPECT_FALSE(CrearCarpetaDentro(archivos, raiz.path() + QStringLiteral("/otra")));
    // A path with a "\" separator is accepted for an existing folder inside.
    EXPECT_TRUE(CarpetaDentro(archivos, archivos + QStringLiteral("\\htmtesvo")).Valida());
    EXPECT_FALSE(CarpetaDentro(archivos, archivos + QStringLiteral("/no-esta")).Valida());
    EscribirArchivo(archivos + QStringLiteral("/htmtesvo/tesvo1.htm"), "x");
    EXPECT_TRUE(ExisteArchivoDentro(archivos, archivos + QStringLiteral("\\htmtesvo\\tesvo1.htm")));
    // A folder is not reported as a file that exists.
    EXPECT_FALSE(ExisteArchivoDentro(archivos, archivos + QStringLiteral("/htmtesvo")));
}

// Reports failure the way GetWindowsDirectoryA does, by returning 0.
UINT WINAPI LectorQueFalla(LPSTR, UINT)
{
    return 0;
}

// Returns more than the buffer holds, as GetWindowsDirectoryA does when the buffer is too small,
// so the folder read must be dropped.
UINT WINAPI LectorDemasiadoLargo(LPSTR, UINT tamano)
{
    return tamano + 10;
}

UINT WINAPI LectorConBarra(LPSTR carpeta, UINT tamano)
{
    return static_cast<UINT>(::snprintf(carpeta, tamano, "D:\\WINNT\\"));
}

// Windows' folder and the system folder as Windows reports them; when it cannot say, the usual
// folders, spelt with their separators.
TEST(Carpetas, WindowsOwnFoldersReadOrAssumed)
{
    char windows[MAX_PATH + 1] = {};
    // The real case needs Windows to report its folder; when it cannot, the test ends here.
    ASSERT_GT(::GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    struct Caso
    {
        const char* nombre;
        LectorCarpeta leer;
        QString windows;
        QString sistema;
    } casos[] = {
        {"real", nullptr, QString::fromLocal8Bit(windows), QString::fromLocal8Bit(windows) + "\\system32"},
        {"fails", &LectorQueFalla, "C:\\Windows", "C:\\Windows\\System32"},
        {"too long", &LectorDemasiadoLargo, "C:\\Windows", "C:\\Windows\\System32"},
        {"trailing separator", &LectorConBarra, "D:\\WINNT", "D:\\WINNT"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Without a reader each function asks Windows itself.
        const QString w = caso.leer ? CarpetaWindows(caso.leer) : CarpetaWindows();
        const QString s = caso.leer ? CarpetaSistemaDeWindows(caso.leer) : CarpetaSistemaDeWindows();
        EXPECT_EQ(w, caso.windows);
        // The system folder is compared ignoring case, since Windows may spell it System32 or
        // system32.
        EXPECT_EQ(s.compare(caso.sistema, Qt::CaseInsensitive), 0) << s.toStdString();
    }
    // The folder read is one that holds system.ini.
    EXPECT_TRUE(QFileInfo::exists(CarpetaWindows() + QStringLiteral("\\system.ini")));
}

} // namespace

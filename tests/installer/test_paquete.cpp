// The Debian package: built from this build tree with CPack, unpacked into a throw-away root and
// checked there: its control fields, every file, lintian, and the xscreensaver wrapper running the show.
#include "Instalacion.h"

#include "common/ServidorX.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

namespace {

struct Salida
{
    int codigo = -1;
    QString texto;
};

Salida Correr(const QString& programa, const QStringList& argumentos, int ms = 300000)
{
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    // Other tests of this program may have left the current folder in a folder that is gone.
    proceso.setWorkingDirectory(QDir::tempPath());
    proceso.start(programa, argumentos);
    if (!proceso.waitForFinished(ms)) {
        proceso.kill();
        proceso.waitForFinished();
        return {-1, programa + " did not finish"};
    }
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            QString::fromUtf8(proceso.readAll())};
}

class Paquete : public ::testing::Test
{
protected:
    // One package for all the cases of this program: made once, unpacked once.
    static void SetUpTestSuite()
    {
        carpeta = new QTemporaryDir;
        const QString construccion = QFileInfo(QStringLiteral(ABISORA_BIN_DIR "/..")).canonicalFilePath();
        cpack = Correr(QStringLiteral("cpack"),
                       {"--config", construccion + "/CPackConfig.cmake", "-B", carpeta->path() + "/salida"});
        const QStringList debs =
            QDir(carpeta->path() + "/salida").entryList({QStringLiteral("abisora_*_amd64.deb")}, QDir::Files);
        if (debs.size() == 1) {
            deb = carpeta->path() + "/salida/" + debs.first();
            Correr(QStringLiteral("dpkg"), {"-x", deb, carpeta->path() + "/raiz"});
        }
    }
    static void TearDownTestSuite()
    {
        delete carpeta;
        carpeta = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(deb.isEmpty()) << "cpack " << cpack.codigo << ": " << cpack.texto.toStdString();
    }

    static QString Raiz() { return carpeta->path() + "/raiz"; }
    static QString Campo(const char* nombre)
    {
        return Correr(QStringLiteral("dpkg-deb"), {"-f", deb, nombre}).texto.trimmed();
    }

    static inline QTemporaryDir* carpeta = nullptr;
    static inline Salida cpack;
    static inline QString deb;
};

TEST_F(Paquete, IsNamedAfterItsVersionAndDependsOnWhatItsProgramsLink)
{
    EXPECT_EQ(QFileInfo(deb).fileName(), "abisora_" + Campo("Version") + "_amd64.deb");
    EXPECT_EQ(Campo("Package"), "abisora");
    // dpkg-shlibdeps names the libraries' packages with their versions.
    const QString depende = Campo("Depends");
    for (const char* paquete : {"libc6 (>=", "libqt6widgets6", "libcurl4", "libsdl2"})
        EXPECT_TRUE(depende.contains(QLatin1String(paquete))) << paquete << " in " << depende.toStdString();
    EXPECT_EQ(Campo("Recommends"), "xdg-utils");
}

TEST_F(Paquete, HoldsEveryFileInItsPlace)
{
    struct Archivo
    {
        const char* ruta;
        bool ejecutable;
    };
    const Archivo archivos[] = {
        {"usr/lib/abisora/Abisora.scr", true},
        {"usr/lib/abisora/Halvex.exe", true},
        {"usr/lib/abisora/Instalador.exe", true},
        {"usr/lib/abisora/CarpetaPorUsuario", false},
        {"usr/libexec/xscreensaver/abisora", true},
        {"usr/share/xscreensaver/config/abisora.xml", false},
        {"usr/share/applications/abisora-opciones.desktop", false},
        {"usr/share/applications/abisora-halvex.desktop", false},
        {"etc/xdg/autostart/abisora-registro.desktop", false},
        {"usr/share/doc/abisora/Leeme.txt", false},
        {"usr/share/doc/abisora/copyright", false},
        {"usr/share/doc/abisora/changelog.gz", false},
    };
    for (const Archivo& archivo : archivos) {
        const QFileInfo info(Raiz() + '/' + archivo.ruta);
        EXPECT_TRUE(info.isFile()) << archivo.ruta;
        EXPECT_EQ(info.isExecutable(), archivo.ejecutable) << archivo.ruta;
    }
    EXPECT_EQ(LeerArchivo(Raiz() + "/usr/share/doc/abisora/Leeme.txt"),
              LeerArchivo(QStringLiteral(ABISORA_SOURCE_DIR "/installer/Leeme.txt")));
    for (const char* icono : {"abisora", "halvex"}) {
        for (int lado : {16, 32, 48, 256}) {
            const QImage imagen(Raiz() + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/%2.png")
                                             .arg(lado)
                                             .arg(QLatin1String(icono)));
            EXPECT_EQ(imagen.size(), QSize(lado, lado)) << icono << ' ' << lado;
        }
    }
    // Each desktop entry is valid, names an installed icon and starts an installed program.
    for (const char* entrada : {"usr/share/applications/abisora-opciones", "usr/share/applications/abisora-halvex",
                                "etc/xdg/autostart/abisora-registro"}) {
        const QString archivo = Raiz() + '/' + entrada + ".desktop";
        EXPECT_EQ(ErroresDeValidacion(archivo), "") << entrada;
        const QStringList comando = ComandoDeEntrada(archivo);
        ASSERT_FALSE(comando.isEmpty()) << entrada;
        EXPECT_TRUE(QFileInfo(Raiz() + comando.first()).isExecutable()) << comando.first().toStdString();
        const QString texto = QString::fromUtf8(LeerArchivo(archivo));
        const QString icono = texto.section("Icon=", 1).section('\n', 0, 0);
        EXPECT_TRUE(QFileInfo::exists(Raiz() + "/usr/share/icons/hicolor/48x48/apps/" + icono + ".png"))
            << icono.toStdString();
    }
}

TEST_F(Paquete, XScreensaverSettingsNameTheWrapperAndAreWellFormed)
{
    const QByteArray xml = LeerArchivo(Raiz() + "/usr/share/xscreensaver/config/abisora.xml");
    QXmlStreamReader lector(xml);
    QString nombre, etiqueta;
    QStringList argumentos;
    while (!lector.atEnd()) {
        if (lector.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (lector.name() == QLatin1String("screensaver")) {
            nombre = lector.attributes().value("name").toString();
            etiqueta = lector.attributes().value("_label").toString();
        }
        if (lector.attributes().hasAttribute("arg-set"))
            argumentos << lector.attributes().value("arg-set").toString().section(' ', 0, 0);
    }
    EXPECT_FALSE(lector.hasError()) << lector.errorString().toStdString();
    EXPECT_EQ(etiqueta, "Abisora");
    // xscreensaver runs the program of the file's name from its hack folder.
    EXPECT_TRUE(QFileInfo(Raiz() + "/usr/libexec/xscreensaver/" + nombre).isExecutable());
    // Every option the settings offer is one the wrapper reads.
    const QString envoltorio = QString::fromUtf8(LeerArchivo(Raiz() + "/usr/libexec/xscreensaver/abisora"));
    argumentos.removeDuplicates();
    EXPECT_EQ(argumentos.size(), 6);
    for (const QString& argumento : argumentos)
        EXPECT_TRUE(envoltorio.contains("        " + argumento + " | -" + argumento + ")"))
            << argumento.toStdString();
}

TEST_F(Paquete, LintianFindsNoError)
{
    const Salida lintian = Correr(QStringLiteral("lintian"), {"--no-tag-display-limit", deb});
    QStringList errores;
    for (const QString& linea : lintian.texto.split('\n')) {
        if (linea.startsWith(QLatin1String("E: ")))
            errores << linea;
    }
    EXPECT_EQ(errores.join('\n').toStdString(), "") << lintian.texto.toStdString();
}

// The wrapper as xscreensaver runs it: the choices of its settings become the user's settings, the
// user's files folder is made, and the show draws in the window xscreensaver names.
TEST_F(Paquete, WrapperRunsTheShowInTheDaemonsWindow)
{
    Entorno entorno;
    ServidorX x({{320, 240}});
    ASSERT_TRUE(x.Listo());
    const QString raizX = QString::fromLocal8Bit(x.Ejecutar("xwininfo", {"-root"}));
    const QString ventana = QRegularExpression("Window id: (0x[0-9a-f]+)").match(raizX).captured(1);
    ASSERT_FALSE(ventana.isEmpty());
    const QImage antes = x.Captura();
    // The user's own settings, which the wrapper's choices change one value at a time.
    EscribirArchivo(platform::UbicacionClave(Ambito::Usuario, kClaveAbisora),
                    "[General]\nFontName=Tahoma\nVelocMov=5\nSizeLetra=14\n");

    QProcess* show = x.Iniciar(Raiz() + "/usr/libexec/xscreensaver/abisora",
                               {"--root", "-velocidad", "20", "--letra", "$(touch hecho)", "--sin-sonido"},
                               entorno, {{"XSCREENSAVER_WINDOW", ventana}});
    EXPECT_TRUE(ServidorX::Esperar([&] { return x.Captura() != antes; }, 20000));
    EXPECT_EQ(show->state(), QProcess::Running);

    const QString archivos = entorno.Home() + "/.local/share/abisora";
    for (const char* sub : {"htmtesvo", "fototesv", "fondos", "Botones", "Varios"})
        EXPECT_TRUE(QFileInfo(archivos + '/' + sub).isDir()) << sub;
    EXPECT_EQ(QFileInfo(archivos + "/Halvex.exe").canonicalFilePath(),
              QFileInfo(Raiz() + "/usr/lib/abisora/Halvex.exe").canonicalFilePath());
    Opciones = RegistroOpciones{};
    Cargar_Opciones();
    EXPECT_EQ(Opciones.VelocMov, 20);
    EXPECT_EQ(Opciones.SizeLetra, 14);
    EXPECT_EQ(Opciones.FontName, "Tahoma");
    EXPECT_FALSE(Opciones.HabilitarSonidos);
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/hecho"));
    // The show, once run, lists the package's screen saver among the user's xscreensaver ones.
    EXPECT_TRUE(LeerArchivo(entorno.Home() + "/.xscreensaver").contains("\"Abisora\"  abisora --root"));
}

// A user who never started any of the programs finds the screen saver in xscreensaver's list after
// logging in: the login entry prepares the files folder, lists the saver and ends by itself.
TEST_F(Paquete, LoginEntryListsTheSaverForAUserWhoNeverRanAProgram)
{
    Entorno entorno;
    const QStringList comando = ComandoDeEntrada(Raiz() + "/etc/xdg/autostart/abisora-registro.desktop");
    ASSERT_FALSE(comando.isEmpty());
    EXPECT_EQ(Correr(Raiz() + comando.first(), comando.mid(1), 20000).codigo, 0);
    EXPECT_TRUE(LeerArchivo(entorno.Home() + "/.xscreensaver").contains("\"Abisora\"  abisora --root"));
    EXPECT_TRUE(QFileInfo(entorno.Home() + "/.local/share/abisora/htmtesvo").isDir());
}

} // namespace

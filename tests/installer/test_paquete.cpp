// The Debian package: built from this build tree with CPack, unpacked into a throw-away root and
// checked there: its control fields, every file, lintian, the xscreensaver wrapper running the show,
// and the login entry; and the usage that each program prints.
#include "Instalacion.h"

#include "common/ServidorX.h"
#include "downloader/Corridas.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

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
    // The faces the texts are laid out for come with it.
    for (const char* paquete :
         {"libc6 (>=", "libqt6widgets6", "libcurl4", "libsdl2", "fonts-comic-neue", "fonts-liberation"})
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
        {"usr/libexec/abisora/Abisora.scr", true},
        {"usr/libexec/abisora/Halvex.exe", true},
        {"usr/libexec/abisora/CarpetaPorUsuario", false},
        {"usr/libexec/xscreensaver/abisora", true},
        {"usr/share/xscreensaver/config/abisora.xml", false},
        {"usr/share/applications/abisora-opciones.desktop", false},
        {"usr/share/applications/abisora-halvex.desktop", false},
        {"etc/xdg/autostart/abisora-registro.desktop", false},
        {"usr/libexec/abisora/abisora-vigia", true},
        {"etc/xdg/autostart/abisora-vigia.desktop", false},
        {"usr/share/man/man6/abisora.6.gz", false},
        {"usr/share/man/man1/halvex.1.gz", false},
        {"usr/share/doc/abisora/README.Debian", false},
        {"usr/share/doc/abisora/copyright", false},
        {"usr/share/doc/abisora/changelog.gz", false},
    };
    for (const Archivo& archivo : archivos) {
        const QFileInfo info(Raiz() + '/' + archivo.ruta);
        EXPECT_TRUE(info.isFile()) << archivo.ruta;
        EXPECT_EQ(info.isExecutable(), archivo.ejecutable) << archivo.ruta;
    }
    // The installer is a program of its own distribution, not of the package, and nothing sends to it.
    EXPECT_EQ(Correr(QStringLiteral("find"), {Raiz(), "-iname", "*instalador*"}).texto, "");
    EXPECT_FALSE(LeerArchivo(Raiz() + "/usr/share/doc/abisora/README.Debian").contains("Instalador"));
    // Executables live in libexec, not in /usr/lib.
    EXPECT_FALSE(QFileInfo::exists(Raiz() + "/usr/lib"));
    for (const char* icono : {"abisora", "halvex"}) {
        for (int lado : {16, 32, 48, 256}) {
            const QImage imagen(Raiz() + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/%2.png")
                                             .arg(lado)
                                             .arg(QLatin1String(icono)));
            EXPECT_EQ(imagen.size(), QSize(lado, lado)) << icono << ' ' << lado;
        }
    }
    // Each desktop entry is valid, names an installed icon and starts an installed program.
    for (const char* entrada :
         {"usr/share/applications/abisora-opciones", "usr/share/applications/abisora-halvex",
          "etc/xdg/autostart/abisora-registro", "etc/xdg/autostart/abisora-vigia"}) {
        const QString archivo = Raiz() + '/' + entrada + ".desktop";
        EXPECT_EQ(ErroresDeValidacion(archivo), "") << entrada;
        const QStringList comando = ComandoDeEntrada(archivo);
        ASSERT_FALSE(comando.isEmpty()) << entrada;
        EXPECT_TRUE(QFileInfo(Raiz() + comando.first()).isExecutable()) << comando.first().toStdString();
        const QString texto = QString::fromUtf8(LeerArchivo(archivo));
        const QString icono = texto.section("Icon=", 1).section('\n', 0, 0);
        // Inert once the package is gone: a launcher skips an entry whose TryExec program is missing.
        EXPECT_TRUE(texto.contains("\nTryExec=" + comando.first() + '\n')) << entrada;
        EXPECT_TRUE(texto.contains("\nKeywords=")) << entrada;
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
        for (const char* atributo : {"arg-set", "arg"}) {
            if (lector.name() != QLatin1String("command") && lector.attributes().hasAttribute(atributo))
                argumentos << lector.attributes().value(atributo).toString().section(' ', 0, 0);
        }
    }
    EXPECT_FALSE(lector.hasError()) << lector.errorString().toStdString();
    EXPECT_EQ(etiqueta, "Abisora");
    // xscreensaver runs the program of the file's name from its hack folder.
    EXPECT_TRUE(QFileInfo(Raiz() + "/usr/libexec/xscreensaver/" + nombre).isExecutable());
    // Every option the settings offer is one the show reads, in the form Debian's hacks write them.
    EXPECT_TRUE(xml.contains("<command arg=\"--root\"/>"));
    EXPECT_TRUE(xml.contains("\nWritten by Kavetra (KVT); "));
    argumentos.removeDuplicates();
    const QString uso = Correr(Raiz() + "/usr/libexec/abisora/Abisora.scr", {"--help"}).texto;
    for (QString argumento : argumentos) {
        const QRegularExpression enUso("\\s" + QRegularExpression::escape(argumento.remove(0, 1)) + "[ ,\n]");
        EXPECT_TRUE(uso.contains(enUso)) << argumento.toStdString();
    }
}

// Every tag of lintian, down to the pedantic and informational ones, is either absent or overridden
// in the package with its reason.
TEST_F(Paquete, LintianFindsNothingAtAnyLevel)
{
    const Salida lintian =
        Correr(QStringLiteral("lintian"), {"--pedantic", "--display-info", "--tag-display-limit", "0", deb});
    QStringList etiquetas;
    for (const QString& linea : lintian.texto.split('\n')) {
        if (QRegularExpression("^[A-Z]: ").match(linea).hasMatch())
            etiquetas << linea;
    }
    EXPECT_EQ(etiquetas.join('\n').toStdString(), "") << lintian.texto.toStdString();
}

// The wrapper as xscreensaver runs it: the show draws in the window xscreensaver names, with the
// choices of xscreensaver's settings for that show only. The settings the user chose in the options
// dialog are what the show writes back when it ends; the files folder is made because the show needs it.
TEST_F(Paquete, WrapperRunsTheShowInTheDaemonsWindowAndKeepsTheStoredSettings)
{
    Entorno entorno;
    ServidorX x({{320, 240}});
    ASSERT_TRUE(x.Listo());
    const QString raizX = QString::fromLocal8Bit(x.Ejecutar("xwininfo", {"-root"}));
    const QString ventana = QRegularExpression("Window id: (0x[0-9a-f]+)").match(raizX).captured(1);
    ASSERT_FALSE(ventana.isEmpty());
    const QImage antes = x.Captura();
    const QString ajustes = platform::UbicacionClave(Ambito::Usuario, kClaveAbisora);
    EscribirArchivo(ajustes, "[General]\nFontName=Tahoma\nVelocMov=5\nSizeLetra=14\n");

    QProcess* show = x.Iniciar(Raiz() + "/usr/libexec/xscreensaver/abisora",
                               {"--root", "--velocidad", "20", "--letra", "$(touch hecho)", "--sin-sonido"},
                               entorno, {{"XSCREENSAVER_WINDOW", ventana}});
    EXPECT_TRUE(ServidorX::Esperar([&] { return x.Captura() != antes; }, 20000));
    EXPECT_EQ(show->state(), QProcess::Running);
    // xscreensaver ends a show with a signal; the show then writes its settings.
    show->terminate();
    EXPECT_TRUE(show->waitForFinished(20000));

    const QString archivos = entorno.Home() + "/.local/share/abisora";
    for (const char* sub : {"htmtesvo", "fototesv", "fondos", "Botones", "Varios"})
        EXPECT_TRUE(QFileInfo(archivos + '/' + sub).isDir()) << sub;
    EXPECT_EQ(QFileInfo(archivos + "/Halvex.exe").canonicalFilePath(),
              QFileInfo(Raiz() + "/usr/libexec/abisora/Halvex.exe").canonicalFilePath());
    ASSERT_TRUE(LeerArchivo(ajustes).contains("TesvoActual=")) << "the show did not write its settings";
    Opciones = RegistroOpciones{};
    Cargar_Opciones();
    EXPECT_EQ(Opciones.VelocMov, 5);
    EXPECT_EQ(Opciones.SizeLetra, 14);
    EXPECT_EQ(Opciones.FontName, "Tahoma");
    EXPECT_TRUE(Opciones.HabilitarSonidos);
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/hecho"));
    // Listing the screen saver is the login entry's work, not the show's.
    EXPECT_FALSE(QFileInfo::exists(entorno.Home() + "/.xscreensaver"));
}

// Every file under a folder, with its contents.
std::map<QString, QByteArray> Contenido(const QString& carpeta)
{
    std::map<QString, QByteArray> contenido;
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        contenido[ruta] = LeerArchivo(ruta);
    }
    return contenido;
}

// The login entry runs for every user of the machine: a user of xscreensaver finds Abisora in the
// list; nothing else is written, for that user or for one who does not use xscreensaver.
TEST_F(Paquete, LoginEntryListsTheSaverOnlyForAUserOfXScreensaverAndWritesNothingElse)
{
    const QStringList comando = ComandoDeEntrada(Raiz() + "/etc/xdg/autostart/abisora-registro.desktop");
    ASSERT_FALSE(comando.isEmpty());
    const QByteArray lista = "programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t\t    \\n\n";
    for (const bool usaXScreensaver : {false, true}) {
        SCOPED_TRACE(usaXScreensaver ? "user of xscreensaver" : "user without xscreensaver");
        Entorno entorno;
        if (usaXScreensaver)
            EscribirArchivo(entorno.Home() + "/.xscreensaver", lista);
        const auto antes = Contenido(entorno.Raiz());
        EXPECT_EQ(Correr(Raiz() + comando.first(), comando.mid(1), 20000).codigo, 0);
        auto despues = Contenido(entorno.Raiz());
        if (usaXScreensaver) {
            const QByteArray escrito = despues[entorno.Home() + "/.xscreensaver"];
            EXPECT_TRUE(escrito.startsWith(lista.chopped(1))) << escrito.toStdString();
            EXPECT_TRUE(escrito.contains("\"Abisora\"  abisora --root")) << escrito.toStdString();
            despues[entorno.Home() + "/.xscreensaver"] = lista;
        }
        EXPECT_EQ(despues, antes);
    }
}

// "--help" and "-h" print each program's usage, in Spanish, and start nothing: no display is needed,
// no window opens, no file is written.
TEST(Uso, EveryProgramPrintsItsUsageAndStartsNothing)
{
    const std::pair<const char*, const char*> programas[] = {
        {"Abisora.scr", "Uso: Abisora.scr"},
        {"Halvex.exe", "Uso: Halvex.exe"},
        {"Instalador.exe", "Uso: Instalador.exe"},
    };
    for (const auto& [programa, inicio] : programas) {
        for (const char* opcion : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(programa) + ' ' + opcion);
            Entorno entorno;
            QProcess proceso;
            QProcessEnvironment variables = entorno.Proceso();
            variables.remove("DISPLAY");
            variables.remove("QT_QPA_PLATFORM");
            variables.remove("WAYLAND_DISPLAY");
            proceso.setProcessEnvironment(variables);
            proceso.setWorkingDirectory(entorno.Raiz());
            const auto antes = Contenido(entorno.Raiz());
            proceso.start(QStringLiteral(ABISORA_BIN_DIR "/") + programa, {opcion});
            ASSERT_TRUE(proceso.waitForFinished(20000));
            EXPECT_EQ(proceso.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(proceso.exitCode(), 0);
            const QString salida = QString::fromUtf8(proceso.readAllStandardOutput());
            EXPECT_TRUE(salida.startsWith(QLatin1String(inicio))) << salida.toStdString();
            EXPECT_TRUE(salida.contains(QStringLiteral("muestra este texto y termina")))
                << salida.toStdString();
            EXPECT_EQ(proceso.readAllStandardError(), "");
            EXPECT_EQ(Contenido(entorno.Raiz()), antes);
        }
    }
}

// The sections of a rendered manual page, by heading, with their text.
std::vector<std::pair<QString, QString>> Secciones(const QString& pagina)
{
    std::vector<std::pair<QString, QString>> secciones;
    QStringList lineas = pagina.split('\n');
    // The header and footer lines are not sections.
    while (!lineas.isEmpty() && lineas.last().trimmed().isEmpty())
        lineas.removeLast();
    for (qsizetype i = 1; i + 1 < lineas.size(); ++i) {
        if (!lineas[i].isEmpty() && !lineas[i].front().isSpace())
            secciones.emplace_back(lineas[i], QString());
        else if (!secciones.empty())
            secciones.back().second += lineas[i] + '\n';
    }
    return secciones;
}

struct PaginaManual
{
    const char* ruta;
    // Every heading, in order: Spanish, as all the package's text.
    QStringList encabezados;
    // A section of this page's own, and what it must hold (each a pattern of one line).
    const char* propia;
    QStringList renglones;
};

// The manual pages render without a warning, in the sections where xscreensaver and man look, in
// Spanish throughout: the show's keys in abisora(6), the hidden run's exit statuses in halvex(1).
TEST_F(Paquete, ManualPagesRenderCleanlyInSpanish)
{
    const QStringList comunes = {"NOMBRE", "SINOPSIS", "DESCRIPCIÓN", "OPCIONES"};
    const QStringList finales = {"ARCHIVOS", "VÉASE TAMBIÉN", "AUTOR"};
    const auto Estado = [](FinCorrida fin) { return QStringLiteral("^ +%1 ").arg(static_cast<int>(fin)); };
    const PaginaManual paginas[] = {
        {"usr/share/man/man6/abisora.6.gz",
         comunes + QStringList{"TECLAS", "SESIONES WAYLAND"} + finales,
         "TECLAS",
         {"^ +Espacio", "^ +Av Pág ", "^ +Re Pág ", "^ +Menú ",
          "cualquier otra tecla, un clic o mover el ratón"}},
        {"usr/share/man/man1/halvex.1.gz",
         comunes + QStringList{"ESTADO DE SALIDA"} + finales,
         "ESTADO DE SALIDA",
         {Estado(FinCorrida::Bien), Estado(FinCorrida::SinConexion), Estado(FinCorrida::SinEspacio),
          Estado(FinCorrida::CertificadoNoConfiable), Estado(FinCorrida::CertificadoVencido),
          Estado(FinCorrida::CertificadoDeOtroSitio), Estado(FinCorrida::ProxyPideClave),
          Estado(FinCorrida::DemasiadasRedirecciones), Estado(FinCorrida::RedireccionNoWeb),
          Estado(FinCorrida::RedireccionAHttp)}},
    };
    for (const PaginaManual& pagina : paginas) {
        SCOPED_TRACE(pagina.ruta);
        QProcess man;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert("MANROFFSEQ", "");
        variables.insert("MANWIDTH", "80");
        variables.insert("LC_ALL", "C.UTF-8");
        man.setProcessEnvironment(variables);
        man.start("man", {"--warnings", "-E", "UTF-8", "-l", Raiz() + '/' + pagina.ruta});
        ASSERT_TRUE(man.waitForFinished(20000));
        EXPECT_EQ(man.readAllStandardError(), "");
        const QString texto = QString::fromUtf8(man.readAllStandardOutput());
        EXPECT_TRUE(texto.contains("Kavetra"));
        const auto secciones = Secciones(texto);
        QStringList encabezados;
        for (const auto& [encabezado, contenido] : secciones)
            encabezados << encabezado;
        EXPECT_EQ(encabezados.join(" | ").toStdString(), pagina.encabezados.join(" | ").toStdString());
        const auto propia = std::find_if(secciones.begin(), secciones.end(),
                                         [&](const auto& s) { return s.first == pagina.propia; });
        ASSERT_NE(propia, secciones.end());
        for (const QString& renglon : pagina.renglones)
            EXPECT_TRUE(
                propia->second.contains(QRegularExpression(renglon, QRegularExpression::MultilineOption)))
                << renglon.toStdString() << " in\n"
                << propia->second.toStdString();
    }
}

} // namespace

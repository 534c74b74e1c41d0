#include "platform/screensaver.h"

#include "platform/espera.h"
#include "platform/settings.h"
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

QString carpetaSistemaFijada;

// What a failed call's error number says about the failure.
Resultado SegunError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS ? Resultado::SinPermiso : Resultado::Fallido;
}

Resultado SegunError(const std::error_code& error)
{
    return error ? SegunError(error.value()) : Resultado::Hecho;
}

// The xscreensaver settings file is edited as Latin-1 text: every byte maps to one character and back,
// so the lines this code does not touch are written back byte for byte.
QString ComoTexto(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}
QByteArray ComoBytes(const QString& texto)
{
    return texto.toLatin1();
}

// The lines of the settings file without their line ends. Each line keeps the end it had (LF or
// CR LF), and a line that this code adds takes the end that most lines of the file have, so a file
// written on another system keeps its line ends.
struct Lineas
{
    QStringList texto;
    QList<bool> cr;
    bool crNuevas = false;
    bool finalConSalto = true;

    qsizetype size() const { return texto.size(); }
    QString& operator[](qsizetype i) { return texto[i]; }
    void insert(qsizetype i, const QString& linea)
    {
        texto.insert(i, linea);
        cr.insert(i, crNuevas);
    }
    void remove(qsizetype i, qsizetype n = 1)
    {
        texto.remove(i, n);
        cr.remove(i, n);
    }
    Lineas& operator<<(const QString& linea)
    {
        insert(size(), linea);
        return *this;
    }
    Lineas& operator<<(const QStringList& nuevas)
    {
        for (const QString& linea : nuevas)
            insert(size(), linea);
        return *this;
    }
};

Lineas Separar(const QString& contenido)
{
    Lineas lineas;
    if (contenido.isEmpty())
        return lineas;
    lineas.texto = contenido.split(QLatin1Char('\n'));
    lineas.finalConSalto = contenido.endsWith(QLatin1Char('\n'));
    if (lineas.finalConSalto)
        lineas.texto.removeLast();
    qsizetype conCR = 0;
    for (QString& linea : lineas.texto) {
        const bool cr = linea.endsWith(QLatin1Char('\r'));
        if (cr)
            linea.chop(1);
        lineas.cr << cr;
        conCR += cr;
    }
    lineas.crNuevas = conCR * 2 > lineas.size();
    return lineas;
}

QString Unir(const Lineas& lineas)
{
    QString texto;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        texto += lineas.texto[i];
        if (lineas.cr[i])
            texto += QLatin1Char('\r');
        if (i + 1 < lineas.size() || lineas.finalConSalto)
            texto += QLatin1Char('\n');
    }
    return texto;
}

// The program's own text as it must appear inside the file: the file-system bytes of the path.
QString BytesDeRuta(const QString& ruta)
{
    return ComoTexto(QFile::encodeName(ruta));
}

// xscreensaver splits a plain command on blanks and hands anything with quotes to /bin/sh, so a path
// with unusual characters is put in single quotes. Backslashes are doubled for the resource syntax.
QString ComandoXScreensaver(const QString& programa)
{
    static const QRegularExpression seguro(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    QString ruta = BytesDeRuta(programa);
    if (!seguro.match(ruta).hasMatch())
        ruta =
            QLatin1Char('\'') + ruta.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    ruta.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return ruta + QStringLiteral(" /s");
}

QString EntradaXScreensaver(const QString& programa)
{
    return QStringLiteral("\"Abisora\"  ") + ComandoXScreensaver(programa);
}

// The program that one entry of the program list runs: the entry may be disabled ("-"), carry a
// visual ("GL:") and a display name in double quotes before its command.
QString ProgramaDeEntrada(QString entrada)
{
    entrada = entrada.trimmed();
    if (entrada.startsWith(QLatin1Char('-')))
        entrada = entrada.mid(1).trimmed();
    static const QRegularExpression visual(QStringLiteral("^[A-Za-z0-9_-]+:\\s"));
    entrada.remove(visual);
    entrada = entrada.trimmed();
    if (entrada.startsWith(QLatin1Char('"'))) {
        const qsizetype fin = entrada.indexOf(QLatin1Char('"'), 1);
        entrada = fin < 0 ? QString() : entrada.mid(fin + 1).trimmed();
    }
    if (entrada.startsWith(QLatin1Char('\'')) || entrada.startsWith(QLatin1Char('"'))) {
        const qsizetype fin = entrada.indexOf(entrada.front(), 1);
        return entrada.mid(1, fin < 0 ? -1 : fin - 1);
    }
    return entrada.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
}

// True when one entry of the program list runs a program file named "Abisora.scr".
bool EsEntradaAbisora(const QString& entrada)
{
    return ProgramaDeEntrada(entrada).section(QLatin1Char('/'), -1) == QLatin1String("Abisora.scr");
}

// The lines of a resource continue while they end with a backslash.
bool Continua(const QString& linea)
{
    return linea.endsWith(QLatin1Char('\\'));
}

struct BloqueProgramas
{
    qsizetype primera = -1; // the line of "programs:", -1 when the file has none
    qsizetype ultima = -1;
    QStringList entradas; // every entry of the list, in order, blank ones left out
    // The entries that run Abisora.scr, enabled or not, in order, and for each the line that holds
    // it when it has a line of the list to itself (-1 otherwise).
    QList<qsizetype> nuestras;
    QList<qsizetype> lineasNuestras;
};

BloqueProgramas LeerBloque(const QStringList& lineas)
{
    static const QRegularExpression inicio(QStringLiteral("^\\s*programs\\s*:"));
    BloqueProgramas bloque;
    for (qsizetype i = 0; i < lineas.size() && bloque.primera < 0; ++i) {
        if (inicio.match(lineas[i]).hasMatch())
            bloque.primera = i;
    }
    if (bloque.primera < 0)
        return bloque;
    bloque.ultima = bloque.primera;
    while (Continua(lineas[bloque.ultima]) && bloque.ultima + 1 < lineas.size())
        ++bloque.ultima;

    // Each entry ends with "\n"; an entry not closed on its line continues on the next one.
    QString actual;
    qsizetype desde = -1, hasta = -1; // the lines where the entry has text
    std::map<qsizetype, int> entradasPorLinea;
    const auto cerrar = [&] {
        if (!actual.trimmed().isEmpty()) {
            if (EsEntradaAbisora(actual)) {
                bloque.nuestras << bloque.entradas.size();
                bloque.lineasNuestras << (desde == hasta ? desde : -1);
            }
            bloque.entradas << actual.trimmed();
        }
        actual.clear();
        desde = hasta = -1;
    };
    for (qsizetype i = bloque.primera; i <= bloque.ultima; ++i) {
        QString contenido = lineas[i];
        if (i == bloque.primera)
            contenido = contenido.mid(inicio.match(contenido).capturedEnd());
        if (Continua(contenido))
            contenido.chop(1);
        const QStringList trozos = contenido.split(QStringLiteral("\\n"));
        for (qsizetype t = 0; t < trozos.size(); ++t) {
            if (!trozos[t].trimmed().isEmpty()) {
                if (desde < 0)
                    desde = i;
                if (hasta != i)
                    ++entradasPorLinea[i];
                hasta = i;
            }
            actual += trozos[t];
            if (t + 1 < trozos.size())
                cerrar();
        }
    }
    cerrar();
    // An entry can be replaced or removed in place only when its line holds nothing else.
    for (qsizetype& linea : bloque.lineasNuestras) {
        if (linea <= bloque.primera || entradasPorLinea[linea] != 1)
            linea = -1;
    }
    return bloque;
}

// The whole program list in the layout xscreensaver itself writes.
QStringList BloqueNuevo(const QStringList& entradas)
{
    QStringList lineas{QStringLiteral("programs:\t\t\t\t\t\t\t\t      \\")};
    for (qsizetype i = 0; i < entradas.size(); ++i) {
        const bool ultima = i + 1 == entradas.size();
        lineas << QStringLiteral("\t\t\t\t") + entradas[i] + QStringLiteral("\t\t\t\t    \\n") +
                      (ultima ? QString() : QStringLiteral("\\"));
    }
    return lineas;
}

// Adds an entry after the last one of the list and returns its index.
qsizetype AgregarAlFinal(Lineas& lineas, const BloqueProgramas& bloque, const QString& entrada)
{
    QString& ultima = lineas[bloque.ultima];
    if (Continua(ultima))
        ultima.chop(1); // a list that ends in a stray continuation
    const QString sinEspacios = ultima.trimmed();
    if (bloque.ultima == bloque.primera && bloque.entradas.isEmpty())
        ultima = sinEspacios + QStringLiteral("\t\t\t\t\t\t\t\t      \\");
    else if (sinEspacios.endsWith(QStringLiteral("\\n")))
        ultima += QLatin1Char('\\');
    else
        ultima += QStringLiteral("\t\t    \\n\\");
    lineas.insert(bloque.ultima + 1,
                  QStringLiteral("\t\t\t\t") + entrada + QStringLiteral("\t\t\t\t    \\n"));
    return bloque.entradas.size();
}

// Puts our entry into the program list and returns its index in the list. The first entry that ran
// Abisora.scr is replaced; any further one (an older copy, enabled or disabled) is removed, so that
// the list never holds the screen saver twice.
qsizetype PonerEntrada(Lineas& lineas, const QString& entrada)
{
    BloqueProgramas bloque = LeerBloque(lineas.texto);
    if (bloque.primera < 0) {
        lineas << BloqueNuevo({entrada});
        return 0;
    }
    if (!bloque.nuestras.isEmpty() && !bloque.lineasNuestras.contains(-1)) {
        // Every entry of ours has its own line: remove the further ones from the bottom up, then
        // replace the first one, keeping its indentation and its "\n\" ending.
        qsizetype ultima = bloque.ultima;
        for (qsizetype k = bloque.lineasNuestras.size() - 1; k >= 1; --k) {
            const qsizetype linea = bloque.lineasNuestras[k];
            lineas.remove(linea);
            if (linea == ultima && Continua(lineas[ultima - 1]))
                lineas[ultima - 1].chop(1); // the line before is now the last one of the list
            --ultima;
        }
        QString& linea = lineas[bloque.lineasNuestras.first()];
        static const QRegularExpression partes(QStringLiteral("^(\\s*)(.*?)(\\s*(\\\\n)?\\\\?)$"));
        const QRegularExpressionMatch m = partes.match(linea);
        linea = m.captured(1) + entrada + m.captured(3);
        return bloque.nuestras.first();
    }
    if (!bloque.nuestras.isEmpty()) {
        // An unusual layout: write the list again in the usual one, every other entry unchanged.
        for (qsizetype k = bloque.nuestras.size() - 1; k >= 1; --k)
            bloque.entradas.removeAt(bloque.nuestras[k]);
        bloque.entradas[bloque.nuestras.first()] = entrada;
        lineas.remove(bloque.primera, bloque.ultima - bloque.primera + 1);
        const QStringList nuevo = BloqueNuevo(bloque.entradas);
        for (qsizetype i = 0; i < nuevo.size(); ++i)
            lineas.insert(bloque.primera + i, nuevo[i]);
        return bloque.nuestras.first();
    }
    return AgregarAlFinal(lineas, bloque, entrada);
}

// Sets a one-line resource ("mode:", "selected:"), keeping the spacing after its name; adds it before
// the program list when the file has none.
void PonerRecurso(Lineas& lineas, const QString& nombre, const QString& valor)
{
    const QRegularExpression patron(
        QStringLiteral("^(\\s*%1\\s*:\\s*)(.*)$").arg(QRegularExpression::escape(nombre)));
    const BloqueProgramas bloque = LeerBloque(lineas.texto);
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (i >= bloque.primera && i <= bloque.ultima && bloque.primera >= 0)
            continue;
        const QRegularExpressionMatch m = patron.match(lineas[i]);
        if (m.hasMatch()) {
            lineas[i] = m.captured(1) + valor;
            return;
        }
    }
    // Aligned as xscreensaver aligns its values: with tabs, from the 17th column.
    const QString linea =
        nombre + QLatin1Char(':') + QString(nombre.size() + 1 < 8 ? 2 : 1, QLatin1Char('\t')) + valor;
    if (bloque.primera >= 0)
        lineas.insert(bloque.primera, linea);
    else
        lineas << linea;
}

QString ArchivoXScreensaver()
{
    const QString archivo = QDir::homePath() + QStringLiteral("/.xscreensaver");
    const QFileInfo info(archivo);
    // Write through a link to the file it points at, so that a linked settings file stays linked.
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        return info.canonicalFilePath();
    return archivo;
}

} // namespace

QString CarpetaSistema()
{
    if (!carpetaSistemaFijada.isEmpty())
        return carpetaSistemaFijada;
    if (geteuid() == 0)
        return QStringLiteral("/usr/local/bin");
    return QDir::homePath() + QStringLiteral("/.local/bin");
}

void FijarCarpetaSistema(const QString& carpeta)
{
    carpetaSistemaFijada = carpeta;
}

bool EsFamiliaNT()
{
    return false;
}

QString RutaCorta(const QString& ruta)
{
    return ruta;
}

namespace {

// A folder of one user (a home) or a temporary folder: what lies there may go or be replaced by
// that user at any time.
bool EnCarpetaDeUnUsuario(const QString& ruta)
{
    const QString limpia = QDir::cleanPath(QFileInfo(ruta).absoluteFilePath());
    for (const QString& carpeta :
         {QDir::homePath(), QDir::tempPath(), QStringLiteral("/home"), QStringLiteral("/root"),
          QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        const QString base = QDir::cleanPath(carpeta);
        if (limpia == base || limpia.startsWith(base + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

Resultado PonerEnCarpetaSistema(const QString& /*origen*/, const QString& instalado, const QString& destino)
{
    namespace fs = std::filesystem;
    const fs::path enlace = QFile::encodeName(RutaLocal(destino)).toStdString();
    const fs::path objetivo =
        QFile::encodeName(QFileInfo(RutaLocal(instalado)).absoluteFilePath()).toStdString();
    std::error_code error;
    fs::create_directories(enlace.parent_path(), error);
    if (error)
        return SegunError(error);
    // A program of every user (/usr/local/bin) never leads into one user's home or a temporary folder.
    if (!EnCarpetaDeUnUsuario(RutaLocal(destino)) && EnCarpetaDeUnUsuario(RutaLocal(instalado)))
        return Resultado::Fallido;
    // Make the link beside its place, then move it there in one step.
    fs::path temporal = enlace;
    temporal += ".nuevo";
    fs::remove(temporal, error);
    fs::create_symlink(objetivo, temporal, error);
    if (error)
        return SegunError(error);
    fs::rename(temporal, enlace, error);
    if (error) {
        std::error_code ignorado;
        fs::remove(temporal, ignorado);
    }
    return SegunError(error);
}

Resultado CopiarEnCarpeta(const QString& origen, const QString& carpeta, const QString& nombre)
{
    if (nombre.isEmpty() || nombre.contains(QLatin1Char('/')) || nombre == QLatin1String(".") ||
        nombre == QLatin1String(".."))
        return Resultado::Fallido;
    const int fuente = open(QFile::encodeName(RutaLocal(origen)).constData(), O_RDONLY | O_CLOEXEC);
    if (fuente < 0)
        return SegunError(errno);
    struct stat datos
    {
    };
    if (fstat(fuente, &datos) != 0 || !S_ISREG(datos.st_mode)) {
        close(fuente);
        return Resultado::Fallido;
    }

    const int dir =
        open(QFile::encodeName(RutaLocal(carpeta)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        const int error = errno;
        close(fuente);
        return SegunError(error);
    }
    const QByteArray destino = QFile::encodeName(nombre);
    // O_EXCL with O_NOFOLLOW: the new file is made here and now, never reached through a link.
    QByteArray temporal;
    int fd = -1;
    int error = 0;
    for (int intento = 0; intento < 8 && fd < 0; ++intento) {
        temporal = '.' + destino + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = openat(dir, temporal.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        error = fd < 0 ? errno : 0;
        if (fd < 0 && error != EEXIST)
            break;
    }
    bool bien = fd >= 0;
    char bloque[65536];
    while (bien) {
        const ssize_t leidos = read(fuente, bloque, sizeof bloque);
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos <= 0) {
            bien = leidos == 0;
            error = bien ? 0 : errno;
            break;
        }
        for (ssize_t hecho = 0; bien && hecho < leidos;) {
            const ssize_t escritos = write(fd, bloque + hecho, static_cast<size_t>(leidos - hecho));
            bien = escritos > 0 || (escritos < 0 && errno == EINTR);
            error = bien ? 0 : errno;
            hecho += escritos > 0 ? escritos : 0;
        }
    }
    const auto hacer = [&](bool paso) {
        if (bien && !paso) {
            bien = false;
            error = errno;
        }
    };
    if (bien)
        hacer(fchmod(fd, datos.st_mode & 07777) == 0);
    if (fd >= 0) {
        const bool cerrado = close(fd) == 0;
        hacer(cerrado);
    }
    // The rename replaces whatever has the target's name, a link included, without following it.
    if (bien)
        hacer(renameat(dir, temporal.constData(), dir, destino.constData()) == 0);
    if (!bien && fd >= 0)
        unlinkat(dir, temporal.constData(), 0);
    close(dir);
    close(fuente);
    return bien ? Resultado::Hecho : SegunError(error);
}

Resultado CrearCarpeta(const QString& ruta)
{
    const QByteArray nombre = QFile::encodeName(RutaLocal(ruta));
    if (mkdir(nombre.constData(), 0777) == 0)
        return Resultado::Hecho;
    const int error = errno;
    struct stat datos
    {
    };
    if (error == EEXIST && stat(nombre.constData(), &datos) == 0 && S_ISDIR(datos.st_mode))
        return Resultado::Hecho;
    return SegunError(error);
}

namespace {

// The user's xscreensaver settings, or a new file's first line when there are none. False when the
// file is there but cannot be read.
bool LeerXScreensaver(Lineas& lineas)
{
    QFile existente(ArchivoXScreensaver());
    if (!existente.exists()) {
        lineas << QStringLiteral("# XScreenSaver Preferences File");
        return true;
    }
    if (!existente.open(QIODevice::ReadOnly))
        return false;
    lineas = Separar(ComoTexto(existente.readAll()));
    return true;
}

Resultado EscribirXScreensaver(const Lineas& lineas)
{
    QSaveFile salida(ArchivoXScreensaver());
    errno = 0;
    if (!salida.open(QIODevice::WriteOnly))
        return SegunError(errno);
    salida.write(ComoBytes(Unir(lineas)));
    return salida.commit() ? Resultado::Hecho : SegunError(errno);
}

} // namespace

Resultado ActivarSalvapantallas(const QString& programa)
{
    Lineas lineas;
    if (!LeerXScreensaver(lineas))
        return SegunError(errno);
    const qsizetype indice = PonerEntrada(lineas, EntradaXScreensaver(RutaLocal(programa)));
    PonerRecurso(lineas, QStringLiteral("mode"), QStringLiteral("one"));
    PonerRecurso(lineas, QStringLiteral("selected"), QString::number(indice));
    return EscribirXScreensaver(lineas);
}

namespace {

// True when an xscreensaver daemon of this user runs for this session: one whose environment holds
// this session's value of one of `variables` (DISPLAY for X11, WAYLAND_DISPLAY for Wayland).
bool XScreensaverDeLaSesion(std::initializer_list<const char*> variables)
{
    QList<QByteArray> propias;
    for (const char* variable : variables) {
        const QByteArray valor = qgetenv(variable);
        if (!valor.isEmpty())
            propias << QByteArray(variable) + '=' + valor;
    }
    if (propias.isEmpty())
        return false;
    const QStringList procesos = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& proceso : procesos) {
        struct stat datos
        {
        };
        const QString carpeta = QStringLiteral("/proc/") + proceso;
        if (proceso.toUInt() == 0 || ::stat(QFile::encodeName(carpeta).constData(), &datos) != 0 ||
            datos.st_uid != ::getuid())
            continue;
        QFile nombre(carpeta + QStringLiteral("/comm"));
        if (!nombre.open(QIODevice::ReadOnly) || nombre.readAll().trimmed() != "xscreensaver")
            continue;
        QFile entorno(carpeta + QStringLiteral("/environ"));
        if (!entorno.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> variablesDelProceso = entorno.readAll().split('\0');
        for (const QByteArray& propia : propias) {
            if (variablesDelProceso.contains(propia))
                return true;
        }
    }
    return false;
}

// True when an xscreensaver daemon of this user runs on this session's X display.
bool XScreensaverEnEjecucion()
{
    return XScreensaverDeLaSesion({"DISPLAY"});
}

// xscreensaver's own program list (its "*programs:" resource in the system's defaults) as the lines of
// a user's settings file; empty when it cannot be read.
QStringList ListaDelSistema()
{
    QFile archivo(QStringLiteral("/etc/X11/app-defaults/XScreenSaver"));
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    const QStringList lineas = Separar(ComoTexto(archivo.readAll())).texto;
    QStringList lista;
    for (const QString& linea : lineas) {
        if (lista.isEmpty() && !linea.startsWith(QLatin1String("*programs:")))
            continue;
        lista << (lista.isEmpty() ? linea.mid(1) : linea);
        if (!Continua(linea))
            break;
    }
    return lista;
}

} // namespace

bool ListarEnXScreensaver(const QString& comando)
{
    Lineas lineas;
    if (!QFileInfo::exists(ArchivoXScreensaver())) {
        // A user without a settings file of their own: nothing is written unless xscreensaver runs for
        // them, and then the new file starts from xscreensaver's own list, so that adding Abisora
        // takes no other screen saver away.
        if (!XScreensaverEnEjecucion())
            return true;
        const QStringList sistema = ListaDelSistema();
        if (sistema.isEmpty())
            return false;
        lineas << QStringLiteral("# XScreenSaver Preferences File") << sistema;
    } else if (!LeerXScreensaver(lineas)) {
        return false;
    }
    const QString programa = comando.section(QLatin1Char(' '), 0, 0);
    const BloqueProgramas bloque = LeerBloque(lineas.texto);
    for (const QString& entrada : bloque.entradas) {
        if (ProgramaDeEntrada(entrada) == programa)
            return true;
    }
    const QString entrada = QStringLiteral("\"Abisora\"  ") + comando;
    if (bloque.primera < 0)
        lineas << BloqueNuevo({entrada});
    else
        AgregarAlFinal(lineas, bloque, entrada);
    return EscribirXScreensaver(lineas) == Resultado::Hecho;
}

namespace {

// The value of a one-line resource ("mode:", "selected:") outside the program list; empty when absent.
QString LeerRecurso(const QStringList& lineas, const QString& nombre)
{
    const QRegularExpression patron(
        QStringLiteral("^\\s*%1\\s*:\\s*(.*?)\\s*$").arg(QRegularExpression::escape(nombre)));
    const BloqueProgramas bloque = LeerBloque(lineas);
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (bloque.primera >= 0 && i >= bloque.primera && i <= bloque.ultima)
            continue;
        const QRegularExpressionMatch m = patron.match(lineas[i]);
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

} // namespace

// xscreensaver runs Abisora only while it is the one selected program: then the screen goes blank
// instead. The entry stays in the list, as xscreensaver keeps entries whose program is missing.
Resultado DesactivarSalvapantallas(const QString& programa)
{
    if (!QFileInfo::exists(ArchivoXScreensaver()))
        return Resultado::Hecho;
    Lineas lineas;
    if (!LeerXScreensaver(lineas))
        return SegunError(errno);
    const BloqueProgramas bloque = LeerBloque(lineas.texto);
    bool ok = false;
    const qsizetype elegido = LeerRecurso(lineas.texto, QStringLiteral("selected")).toLongLong(&ok);
    const QString nombre = QFileInfo(RutaLocal(programa)).fileName();
    if (LeerRecurso(lineas.texto, QStringLiteral("mode")) != QLatin1String("one") || !ok || elegido < 0 ||
        elegido >= bloque.entradas.size() ||
        QFileInfo(ProgramaDeEntrada(bloque.entradas[elegido]))
                .fileName()
                .compare(nombre, Qt::CaseInsensitive) != 0)
        return Resultado::Hecho;
    PonerRecurso(lineas, QStringLiteral("mode"), QStringLiteral("blank"));
    return EscribirXScreensaver(lineas);
}

// An installation by hand is the user's own: its folder is theirs, and the active screen saver is
// theirs alone.
Resultado AbrirCarpetaAUsuarios(const QString& /*ruta*/)
{
    return Resultado::Hecho;
}

Resultado ActivarAlIniciarSesion(const QString& /*id*/, const QString& /*nombre*/, const QString& /*version*/,
                                 const QString& /*programa*/)
{
    return Resultado::Hecho;
}

Resultado QuitarActivacionAlIniciarSesion(const QString& /*id*/)
{
    return Resultado::Hecho;
}

// A program installed by hand on Linux is not listed anywhere: its removal is the installer's own.
Resultado RegistrarDesinstalacion(const QString& /*id*/, const FichaDesinstalacion& /*ficha*/)
{
    return Resultado::Hecho;
}

Resultado QuitarRegistroDesinstalacion(const QString& /*id*/)
{
    return Resultado::Hecho;
}

QString ComandoDesinstalarMudo(const QString& /*id*/)
{
    return {};
}

QString ProgramaDesinstalador(const QString& enCarpeta)
{
    return enCarpeta;
}

Resultado BorrarArchivo(const QString& ruta, bool /*programaPropio*/)
{
    if (::unlink(QFile::encodeName(RutaLocal(ruta)).constData()) == 0 || errno == ENOENT || errno == ENOTDIR)
        return Resultado::Hecho;
    return SegunError(errno);
}

// QDir removes a link inside the tree without following it.
Resultado BorrarArbol(const QString& ruta)
{
    const QString local = RutaLocal(ruta);
    const QFileInfo info(local);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return BorrarArchivo(local);
    if (!info.exists())
        return Resultado::Hecho;
    QDir(local).removeRecursively();
    return QFileInfo::exists(local) ? Resultado::Fallido : Resultado::Hecho;
}

Resultado BorrarCarpetaVacia(const QString& ruta)
{
    if (::rmdir(QFile::encodeName(RutaLocal(ruta)).constData()) == 0 || errno == ENOENT)
        return Resultado::Hecho;
    return errno == ENOTEMPTY || errno == EEXIST ? Resultado::Fallido : SegunError(errno);
}

Resultado BorrarClaveAjustes(bool maquina, const QString& clave)
{
    if (clave.trimmed().isEmpty())
        return Resultado::Fallido;
    const QString archivo = UbicacionClave(maquina ? Ambito::Maquina : Ambito::Usuario, clave);
    const Resultado resultado = BorrarArchivo(archivo);
    // The maker's folder goes when nothing else of the maker is left; never a first level.
    if (clave.section(QLatin1Char('\\'), 0, -2).contains(QLatin1Char('\\')))
        ::rmdir(QFile::encodeName(QFileInfo(archivo).absolutePath()).constData());
    return resultado;
}

QString LineaDeOrdenes(const QStringList& argumentos)
{
    return argumentos.mid(1).join(QLatin1Char(' '));
}

// A running program's file can be removed on Linux.
int EjecutarCopiaFueraDe(const QString& /*carpeta*/, const QStringList& /*argumentos*/)
{
    return -1;
}

// Abisora's watcher owns the wait on a Wayland session where no xscreensaver runs for it.
bool EsperaPropia()
{
    return !qgetenv("WAYLAND_DISPLAY").isEmpty() && !XScreensaverDeLaSesion({"WAYLAND_DISPLAY", "DISPLAY"});
}

} // namespace platform

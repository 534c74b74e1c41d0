#include "platform/screensaver.h"

#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <filesystem>
#include <map>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

QString carpetaSistemaFijada;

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

// True when one entry of the program list runs a program file named "Abisora.scr": the entry may be
// disabled ("-"), carry a visual ("GL:") and a display name in double quotes before its command.
bool EsEntradaAbisora(QString entrada)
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
    QString programa;
    if (entrada.startsWith(QLatin1Char('\'')) || entrada.startsWith(QLatin1Char('"'))) {
        const qsizetype fin = entrada.indexOf(entrada.front(), 1);
        programa = entrada.mid(1, fin < 0 ? -1 : fin - 1);
    } else {
        programa = entrada.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    }
    return programa.section(QLatin1Char('/'), -1) == QLatin1String("Abisora.scr");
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
    QStringList entradas;        // every entry of the list, in order, blank ones left out
    qsizetype nuestra = -1;      // index of the first entry that runs Abisora.scr
    qsizetype lineaNuestra = -1; // the line that holds it, when it has that line to itself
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
    qsizetype lineaNuestra = -1;
    const auto cerrar = [&] {
        if (!actual.trimmed().isEmpty()) {
            if (bloque.nuestra < 0 && EsEntradaAbisora(actual)) {
                bloque.nuestra = bloque.entradas.size();
                lineaNuestra = desde == hasta ? desde : -1;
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
    // The entry can be replaced in place only when its line holds nothing else.
    if (lineaNuestra > bloque.primera && entradasPorLinea[lineaNuestra] == 1)
        bloque.lineaNuestra = lineaNuestra;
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

// Puts our entry into the program list and returns its index in the list.
qsizetype PonerEntrada(QStringList& lineas, const QString& entrada)
{
    BloqueProgramas bloque = LeerBloque(lineas);
    if (bloque.primera < 0) {
        lineas << BloqueNuevo({entrada});
        return 0;
    }
    if (bloque.lineaNuestra >= 0) {
        // Replace the entry on its own line, keeping the line's indentation and its "\n\" ending.
        QString& linea = lineas[bloque.lineaNuestra];
        static const QRegularExpression partes(QStringLiteral("^(\\s*)(.*?)(\\s*(\\\\n)?\\\\?)$"));
        const QRegularExpressionMatch m = partes.match(linea);
        linea = m.captured(1) + entrada + m.captured(3);
        return bloque.nuestra;
    }
    if (bloque.nuestra >= 0) {
        // An unusual layout: write the list again in the usual one, every other entry unchanged.
        bloque.entradas[bloque.nuestra] = entrada;
        lineas.remove(bloque.primera, bloque.ultima - bloque.primera + 1);
        const QStringList nuevo = BloqueNuevo(bloque.entradas);
        for (qsizetype i = 0; i < nuevo.size(); ++i)
            lineas.insert(bloque.primera + i, nuevo[i]);
        return bloque.nuestra;
    }
    // Add the entry after the last one.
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

// Sets a one-line resource ("mode:", "selected:"), keeping the spacing after its name; adds it before
// the program list when the file has none.
void PonerRecurso(QStringList& lineas, const QString& nombre, const QString& valor)
{
    const QRegularExpression patron(
        QStringLiteral("^(\\s*%1\\s*:\\s*)(.*)$").arg(QRegularExpression::escape(nombre)));
    const BloqueProgramas bloque = LeerBloque(lineas);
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

bool PonerEnCarpetaSistema(const QString& /*origen*/, const QString& instalado, const QString& destino)
{
    const QString enlace = RutaLocal(destino);
    const QString objetivo = QFileInfo(RutaLocal(instalado)).absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(enlace).absolutePath()))
        return false;
    // Make the link beside its place, then move it there in one step.
    const QString temporal = enlace + QStringLiteral(".nuevo");
    QFile::remove(temporal);
    if (!QFile::link(objetivo, temporal))
        return false;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporal).toStdString(),
                            QFile::encodeName(enlace).toStdString(), error);
    if (error) {
        QFile::remove(temporal);
        return false;
    }
    return true;
}

bool ActivarSalvapantallas(const QString& programa)
{
    const QString archivo = ArchivoXScreensaver();
    QStringList lineas;
    bool finalConSalto = true;
    QFile existente(archivo);
    if (existente.exists()) {
        if (!existente.open(QIODevice::ReadOnly))
            return false;
        const QString texto = ComoTexto(existente.readAll());
        existente.close();
        if (!texto.isEmpty()) {
            lineas = texto.split(QLatin1Char('\n'));
            finalConSalto = texto.endsWith(QLatin1Char('\n'));
            if (finalConSalto)
                lineas.removeLast();
        }
    } else {
        lineas << QStringLiteral("# XScreenSaver Preferences File");
    }

    const qsizetype indice = PonerEntrada(lineas, EntradaXScreensaver(RutaLocal(programa)));
    PonerRecurso(lineas, QStringLiteral("mode"), QStringLiteral("one"));
    PonerRecurso(lineas, QStringLiteral("selected"), QString::number(indice));

    QSaveFile salida(archivo);
    if (!salida.open(QIODevice::WriteOnly))
        return false;
    QString texto = lineas.join(QLatin1Char('\n'));
    if (finalConSalto)
        texto += QLatin1Char('\n');
    salida.write(ComoBytes(texto));
    return salida.commit();
}

} // namespace platform

#pragma once
// Shortcuts: `Agregar_Icono` adds one shortcut for the wizard, and the name rules that groups and
// captions are checked with.

#include <QString>

// Places of a shortcut, by the shell's folder numbers.
constexpr int kEscritorio = 0;
constexpr int kMenuInicio = 11;

// The program group of the programs block.
inline const QString kGrupoProgramas = QStringLiteral("KVT - Abisora");

// The wizard's three blocks of shortcuts: on the desktop (the downloader, the screen saver and the
// readme), in the start menu (the downloader and the screen saver) and in the program group (all three).
enum class BloqueIconos
{
    Escritorio,
    Inicio,
    Programas
};

// Adds the shortcuts of one block, to the files of the installation (Opciones.DirectorioArchivos and
// the system folder).
void Agregar_Iconos(BloqueIconos bloque);
// Removes every shortcut the three blocks add, then the program group when it is left empty. The
// places (caption and where) of those that could not be removed; empty when none is left.
QStringList Quitar_Iconos();

// Adds a shortcut with the caption `titulo` to `carpeta`\`archivo` in `lugar` (kEscritorio or
// kMenuInicio), in the program group `subcarpeta` ("\" for none), started with `argumentos`. Never
// fails visibly.
void Agregar_Icono(const QString& carpeta, const QString& archivo, const QString& titulo, int lugar,
                   const QString& subcarpeta, const QString& argumentos);

// Installs the icon of one of the programs ("abisora", "halvex" or "instalador") for the shortcuts to
// `carpeta`\`archivo` that follow.
void Instalar_Icono(const QString& carpeta, const QString& archivo, const QString& icono);

// The group argument of the shell-link operations for a place and a sub-folder: "..\..\Desktop" for
// the desktop, ".." for the start menu itself, else the sub-folder's name.
QString Grupo_Vinculo(int lugar, const QString& subcarpeta);

// A name the shell accepts for a group or a file: shorter than 260 characters, none of \/:*?"<>|.
bool Nombre_Valido(const QString& nombre);
// The text trimmed and, when it then starts and ends with a double quote, without those two quotes.
QString Sin_Comillas(const QString& texto);
// Every double quote replaced by an apostrophe.
QString Comillas_a_Apostrofes(const QString& texto);

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>Usage: kelvarn
Copies, moves and erases files between two directories, in a window of two
panes that both open on the directory it was started from.

  -h, --help     Show this help and exit.
  -v, --version  Show the version and exit.

It also takes the options of Qt, such as -platform.
</source>
        <translation>Uso: kelvarn
Copia, mueve y elimina archivos entre dos carpetas, en una ventana de dos
paneles que se abren en la carpeta desde la que se inició.

  -h, --help     Mostrar esta ayuda y salir.
  -v, --version  Mostrar la versión y salir.

También acepta las opciones de Qt, como -platform.
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>Kelvarn necesita una sesión de escritorio y no pudo abrir una pantalla.
</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Copying %1</source>
        <translation>Copiando %1</translation>
    </message>
    <message>
        <source>Moving %1</source>
        <translation>Moviendo %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Cancelando…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>Writing the last bytes to the disk...</source>
        <translation>Escribiendo los últimos bytes en el disco…</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>Demasiado tarde para cancelar: terminando lo ya empezado…</translation>
    </message>
</context>
<context>
    <name>layout</name>
    <message>
        <source>Copy</source>
        <comment>verb, button: copies the selected file into the other pane&apos;s directory</comment>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>verb, button: moves the selected file into the other pane&apos;s directory</comment>
        <translation>Mover</translation>
    </message>
    <message>
        <source>Erase</source>
        <comment>verb, button: deletes the selected file</comment>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>lista de unidades</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>lista de carpetas</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>lista de archivos</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Hora y fecha</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>%1, panel izquierdo</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>%1, panel derecho</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>¡El dispositivo no está listo!</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>cambió mientras se copiaba</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>ahora hay otro archivo en su destino</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>el disco está lleno</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>el disco es de solo lectura</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>se denegó el permiso</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>la unidad ya no está</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>ya no está</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>entretanto apareció un archivo con ese nombre</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>el disco informó de un error</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>el archivo es demasiado grande para el disco</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>%1 se copió, pero no se pudo eliminar el original: %2.</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>%1 no se copió: %2.</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>%1 no se movió: %2.</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>la copia se detuvo inesperadamente</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>Puede que %1 haya ocupado o no su lugar en el destino: %2.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>Era demasiado tarde para cancelar: %1 se copió, y el archivo que reemplazó ya no existe.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>Era demasiado tarde para cancelar: %1 se copió.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>Era demasiado tarde para cancelar: %1 se movió, y el archivo que reemplazó ya no existe.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>Era demasiado tarde para cancelar: %1 se movió.</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>la unidad no respondió a tiempo</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>el origen y el destino son el mismo archivo</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>una carpeta con ese nombre ocupa su destino</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>%1 no se eliminó: %2.</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 se movió, pero el disco no confirmó que el archivo esté escrito: %2.</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 se copió, pero el disco no confirmó que el archivo esté escrito: %2.</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>El archivo nuevo es más reciente.</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>El archivo existente es más reciente.</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>Ambos archivos se modificaron por última vez al mismo tiempo.</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>¿Reemplazar el archivo?</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>Ya existe un archivo llamado «%1» en %2.</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>Existente: %1
Nuevo: %2
%3

¿Reemplazarlo por el nuevo?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Reemplazar</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Omitir</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1, modificado el %2</translation>
    </message>
</context>
</TS>

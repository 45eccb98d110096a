<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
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
Copia, move e exclui arquivos entre duas pastas, em uma janela de dois
painéis que abrem na pasta a partir da qual foi iniciado.

  -h, --help     Mostrar esta ajuda e sair.
  -v, --version  Mostrar a versão e sair.

Também aceita as opções do Qt, como -platform.
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>O Kelvarn precisa de uma sessão de área de trabalho e não pôde abrir uma tela.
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
        <translation>Movendo %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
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
        <translation>Gravando os últimos bytes no disco…</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>Tarde demais para cancelar: concluindo o que foi iniciado…</translation>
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
        <translation>Excluir</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>&amp;Sair</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>lista de unidades</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>lista de pastas</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>lista de arquivos</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Hora e data</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>%1, painel esquerdo</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>%1, painel direito</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>O dispositivo não está pronto!</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>ele foi alterado durante a cópia</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>outro arquivo agora ocupa o seu destino</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>o disco está cheio</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>o disco é somente leitura</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>a permissão foi negada</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>a unidade não está mais presente</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>ele não está mais presente</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>um arquivo com esse nome apareceu nesse meio-tempo</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>o disco relatou um erro</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>o arquivo é grande demais para o disco</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>%1 foi copiado, mas o original não pôde ser removido: %2.</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>%1 não foi copiado: %2.</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>%1 não foi movido: %2.</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>a cópia parou inesperadamente</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>%1 pode ou não ter ocupado seu lugar no destino: %2.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>Era tarde demais para cancelar: %1 foi copiado, e o arquivo que ele substituiu não existe mais.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>Era tarde demais para cancelar: %1 foi copiado.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>Era tarde demais para cancelar: %1 foi movido, e o arquivo que ele substituiu não existe mais.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>Era tarde demais para cancelar: %1 foi movido.</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>a unidade não respondeu a tempo</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>a origem e o destino são o mesmo arquivo</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ele não é um arquivo comum</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>uma pasta com esse nome ocupa o seu destino</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>%1 não foi excluído: %2.</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 foi movido, mas o disco não confirmou que o arquivo está gravado: %2.</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 foi copiado, mas o disco não confirmou que o arquivo está gravado: %2.</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>O arquivo novo é mais recente.</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>O arquivo existente é mais recente.</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>Os dois arquivos foram modificados pela última vez no mesmo momento.</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>Substituir arquivo?</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>Já existe um arquivo chamado “%1” em %2.</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>Existente: %1
Novo: %2
%3

Substituí-lo pelo novo?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Substituir</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Pular</translation>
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
        <translation>%1, modificado em %2</translation>
    </message>
</context>
</TS>

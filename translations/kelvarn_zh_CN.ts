<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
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
        <translation>用法：kelvarn
在两个文件夹之间复制、移动和删除文件。窗口分为两个窗格，
都打开在启动程序时所在的文件夹。

  -h, --help     显示此帮助并退出。
  -v, --version  显示版本并退出。

也接受 Qt 的选项，例如 -platform。
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>Kelvarn 需要桌面会话，但无法打开显示。
</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Copying %1</source>
        <translation>正在复制 %1</translation>
    </message>
    <message>
        <source>Moving %1</source>
        <translation>正在移动 %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>正在取消…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1，共 %2</translation>
    </message>
    <message>
        <source>Writing the last bytes to the disk...</source>
        <translation>正在将最后的数据写入磁盘…</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>已来不及取消：正在完成已开始的操作…</translation>
    </message>
</context>
<context>
    <name>layout</name>
    <message>
        <source>Copy</source>
        <comment>verb, button: copies the selected file into the other pane&apos;s directory</comment>
        <translation>复制</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>verb, button: moves the selected file into the other pane&apos;s directory</comment>
        <translation>移动</translation>
    </message>
    <message>
        <source>Erase</source>
        <comment>verb, button: deletes the selected file</comment>
        <translation>删除</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>驱动器列表</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>文件夹列表</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>文件列表</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>时间和日期</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>左侧窗格 %1</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>右侧窗格 %1</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>设备未就绪！</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>复制过程中文件被修改</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>目标位置现在已有另一个文件</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>磁盘为只读</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>权限被拒绝</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>驱动器已不存在</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>文件已不存在</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>在此期间出现了同名文件</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>磁盘报告了错误</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>文件对该磁盘而言过大</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>%1 已复制，但无法删除原文件：%2。</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>%1 未复制：%2。</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>%1 未移动：%2。</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>复制意外中止</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>%1 可能已经、也可能尚未放到目标位置：%2。</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>已来不及取消：%1 已复制，被它替换的文件已不存在。</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>已来不及取消：%1 已复制。</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>已来不及取消：%1 已移动，被它替换的文件已不存在。</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>已来不及取消：%1 已移动。</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>驱动器未及时响应</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>源文件和目标是同一个文件</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>目标位置已有同名文件夹</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>%1 未删除：%2。</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 已移动，但磁盘未确认其已写入：%2。</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 已复制，但磁盘未确认其已写入：%2。</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>新文件较新。</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>现有文件较新。</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>两个文件的最后修改时间相同。</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>替换文件？</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>%2 中已存在名为“%1”的文件。</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>现有：%1
新的：%2
%3

要用新文件替换它吗？</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>替换(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>跳过(&amp;S)</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 字节</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1，修改于 %2</translation>
    </message>
</context>
</TS>

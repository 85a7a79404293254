#!/usr/bin/env python3
"""Records the 'screen' of each case in cases.json from the Linux programs, run at a terminal
(a pseudo-terminal) and typed at as the browser test types at the page: each step once the
program waits (a pasted run at once, at the first prompt). A typo and its Backspace are left out, as the screen shows the line edited.

    python3 web/test/record-transcripts.py BUILD_DIR   (a Linux build of the four programs)
"""
import json
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1])
examples = os.path.join(here, '..', '..', 'examples')
path = os.path.join(here, 'cases.json')
with open(path, encoding='utf-8') as f:
    table = json.load(f)


def read_quiet(fd, quiet=0.3):
    """What the program writes until it has been quiet for a while (or has ended)."""
    data = b''
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return data, False
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data, True
        if not chunk:
            return data, True
        data += chunk


def run(program, folder, steps, paste):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execv(os.path.join(build, program), [program])
    screen = b''
    if paste:
        steps = [''.join(steps)]
    for step in steps:
        data, _ = read_quiet(fd)
        screen += data
        text = '\x04' if step == 'eof-button' else re.sub('.\b', '', step)
        os.write(fd, text.encode())
    while True:
        data, done = read_quiet(fd)
        screen += data
        if done:
            break
    _, status = os.waitpid(pid, 0)
    return screen.decode(), os.waitstatus_to_exitcode(status)


for case in table['cases']:
    folder = tempfile.mkdtemp()
    for name in os.listdir(examples):
        shutil.copy(os.path.join(examples, name), folder)
    for name, text in {**case.get('upload', {}), **case.get('drop', {})}.items():
        with open(os.path.join(folder, name), 'w', encoding='utf-8') as f:
            f.write(text)
    screen = ''
    for each in case['runs']:
        text, code = run(case['program'], folder, each['steps'], each.get('paste', False))
        screen += text.replace('\r\n', '\n')
        if not screen.endswith('\n'):
            screen += '\n'
        screen += '[A program véget ért, kilépési kód: %d]\n' % code
    shutil.rmtree(folder)
    case['screen'] = '\n'.join(line.rstrip(' ') for line in screen.rstrip('\n').split('\n'))
    print(case['name'], 'recorded')

with open(path, 'w', encoding='utf-8') as f:
    json.dump(table, f, ensure_ascii=False, indent=2)
    f.write('\n')

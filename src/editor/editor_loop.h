// The editor session loop on the host's message queue.
#pragma once

// 0 when the session ended normally, -1 when the editor window failed.
int runEditorLoop();

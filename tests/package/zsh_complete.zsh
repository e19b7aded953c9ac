#!/usr/bin/env zsh
# zsh_complete.zsh FPATH_DIR < LINES: for each line read, the words that zsh's
# completion system offers when Tab is pressed at its end, one per line, and
# then a line "@@". One interactive zsh on a pseudo-terminal, with FPATH_DIR
# first in $fpath, answers them all. compadd is wrapped to record the matches
# it adds (its internal calls, -O, -A and -D, filter into arrays and pass
# through); Tab runs complete-word and then shows a marker to wait for.
zmodload zsh/zpty || exit 2
out="$(mktemp)"
zpty shell zsh -f -i
zpty -w shell "PS1='' RPS1=''; unsetopt beep; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd() { if (( \${@[(I)-[OAD]]} )); then builtin compadd \"\$@\"; return; fi;" \
  "local -a m; builtin compadd -A m \"\$@\"; print -rl -- \$m >> ${(q)out}; builtin compadd \"\$@\"; }"
zpty -w shell "tab() { zle complete-word; print -r -- @@ >> ${(q)out}; zle -M TAB''DONE; }; zle -N tab;" \
  "bindkey '^I' tab; zstyle ':completion:*' list-prompt ''; print -r -- READY''READY"
zpty -r shell reply '*READYREADY*' >/dev/null
while IFS= read -r line; do
  zpty -w -n shell "$line"$'\t'
  zpty -r shell reply '*TABDONE*' >/dev/null
  zpty -w -n shell $'\C-u'
done
zpty -d shell
cat "$out"
rm -f "$out"

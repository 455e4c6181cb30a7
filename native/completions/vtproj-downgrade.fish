# fish completion for vtproj-downgrade: options, and project files for PATH.
complete -c vtproj-downgrade -l json -d 'Print one JSON result object per PATH'
complete -c vtproj-downgrade -l messages -r -F -d 'Use this message catalogue instead of the installed one'
complete -c vtproj-downgrade -l threads -x -d 'Compress with N threads'
complete -c vtproj-downgrade -s h -l help -d 'Show the help and exit'
complete -c vtproj-downgrade -s V -l version -d 'Show the version and exit'
complete -c vtproj-downgrade -k -x -a '(__fish_complete_suffix .vtproj)'

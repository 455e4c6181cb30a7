# fish completion for vtproj-downgrade: options, project files and folders
# for PATH.
complete -c vtproj-downgrade -s r -l recursive -d 'Convert every *.vtproj file in the folders given'
complete -c vtproj-downgrade -l files-from -r -F -d 'Read further paths from FILE, one per line'
complete -c vtproj-downgrade -s 0 -l null -d 'Paths in --files-from lists end with NUL bytes'
complete -c vtproj-downgrade -l skip-existing -d 'Count a file whose copy already exists as skipped, not failed'
complete -c vtproj-downgrade -l json -d 'Print one JSON object per file on standard output'
complete -c vtproj-downgrade -s q -l quiet -d 'Print failures only'
complete -c vtproj-downgrade -l messages -r -F -d 'Take the texts from this message catalogue'
complete -c vtproj-downgrade -s j -l threads -x -d 'Compress with N threads'
complete -c vtproj-downgrade -s h -l help -d 'Show the help and exit'
complete -c vtproj-downgrade -s V -l version -d 'Show the version and exit'
complete -c vtproj-downgrade -k -x -a '(__fish_complete_suffix .vtproj)'

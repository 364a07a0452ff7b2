ridgerun_fuzz(input_script LIBS engine_input)

ridgerun_fuzz(store_file LIBS engine_store engine_core)
